#include "platform/win32/win_accessible_control.h"

#include "platform/win32/win_text.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <utility>

namespace tavrel::win32 {

// The control's accessible object. A COM object lives as long as its last reference: the program holds one
// (AccessibleControl), every client another, so it deletes itself on the last Release. Interface IDs come
// from __uuidof: on x86-64 the oleacc import library also exports IID_IAccessible, as a jump into the DLL
// rather than the GUID, and a link that takes it from there asks for a wrong interface.
// COM interfaces have no virtual destructor: this final class deletes only itself, never through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ControlAccessible final : public IAccessible, public IOleWindow {
public:
    ControlAccessible(HWND control, IAccessible* standard, AccessibleTexts texts)
        : control_(control), standard_(standard), texts_(std::move(texts)) {}
    ~ControlAccessible() { standard_->Release(); }
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;

    // --- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this; // NOLINT(cppcoreguidelines-owning-memory): the last reference, as COM counts them
        }
        return left;
    }

    // --- IOleWindow: the window the object stands for
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) {
            return E_POINTER;
        }
        *window = control_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL /*enter*/) override { return E_NOTIMPL; }

    // --- IAccessible: the name, the description and the value of the control itself are the program's
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!isSelf(child)) {
            return standard_->get_accName(child, name);
        }
        return answer(texts_.name.empty() ? withoutMnemonic(windowTextW(control_)) : texts_.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!isSelf(child) || texts_.description.empty()) {
            return standard_->get_accDescription(child, description);
        }
        return answer(texts_.description, description);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!isSelf(child) || !texts_.valueIsText) {
            return standard_->get_accValue(child, value);
        }
        return answer(windowTextW(control_), value);
    }

    // --- the rest is the standard object's
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
        return standard_->Invoke(id, iid, locale, flags, params, result, exception, argumentError);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    static bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    static HRESULT answer(const std::wstring& text, BSTR* out) {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // A caption as it reads: "&&" shows one ampersand, a single one only marks the access key.
    static std::wstring withoutMnemonic(const std::wstring& caption) {
        std::wstring read;
        for (std::size_t i = 0; i < caption.size(); ++i) {
            if (caption[i] == L'&' && i + 1 < caption.size()) {
                ++i;
            }
            read += caption[i];
        }
        return read;
    }

    HWND control_;
    IAccessible* standard_; // one reference, released with this
    AccessibleTexts texts_;
    std::atomic<ULONG> references_{1};
};
#pragma GCC diagnostic pop

void AccessibleControl::Release::operator()(ControlAccessible* object) const {
    // Clients in other processes are cut off: the control they asked about is gone.
    ::CoDisconnectObject(static_cast<IAccessible*>(object), 0);
    object->Release();
}

AccessibleControl::AccessibleControl(HWND control, AccessibleTexts texts)
    : control_(control), texts_(std::move(texts)) {
    hooked_ = ::SetWindowSubclass(control_, &AccessibleControl::subclassProc, 0,
                                  reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

AccessibleControl::~AccessibleControl() {
    unhook();
}

void AccessibleControl::unhook() {
    if (hooked_) {
        ::RemoveWindowSubclass(control_, &AccessibleControl::subclassProc, 0);
        hooked_ = false;
    }
}

LRESULT CALLBACK AccessibleControl::subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                 UINT_PTR /*id*/, DWORD_PTR self) {
    auto& accessible = *reinterpret_cast<AccessibleControl*>(self);
    if (message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
        if (const LRESULT object = accessible.clientObject(wParam); object > 0) {
            return object;
        }
    } else if (message == WM_NCDESTROY) {
        accessible.unhook();
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT AccessibleControl::clientObject(WPARAM flags) {
    if (!object_) {
        IAccessible* standard = nullptr;
        if (FAILED(::CreateStdAccessibleObject(control_, OBJID_CLIENT, __uuidof(IAccessible),
                                               reinterpret_cast<void**>(&standard))) ||
            standard == nullptr) {
            return 0;
        }
        object_.reset(new ControlAccessible(control_, standard, texts_)); // NOLINT: counted by COM (above)
    }
    return ::LresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible*>(object_.get()));
}

} // namespace tavrel::win32
