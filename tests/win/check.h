#pragma once
// A small check list for the tests that run under wine, where GoogleTest (a host library) is not built:
// each check prints one line, and the run ends with the count of passed and failed checks.
#include <cstdio>
#include <string>

namespace tavrel::wintest {

class Checks {
public:
    void check(bool ok, const std::string& what, const std::string& detail = {}) {
        if (ok) {
            ++passed_;
            std::printf("ok     %s\n", what.c_str());
        } else {
            ++failed_;
            std::printf("FAILED %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        }
        std::fflush(stdout);
    }
    template <typename A, typename B>
    void equal(const A& actual, const B& expected, const std::string& what) {
        check(actual == expected, what, "got " + show(actual) + ", expected " + show(expected));
    }
    int finish(const char* suite) const {
        std::printf("%s: %d passed, %d failed\n", suite, passed_, failed_);
        return failed_ == 0 ? 0 : 1;
    }

private:
    static std::string show(const std::string& s) { return "\"" + s + "\""; }
    static std::string show(const char* s) { return show(std::string(s)); }
    static std::string show(std::string_view s) { return show(std::string(s)); }
    static std::string show(bool b) { return b ? "true" : "false"; }
    template <typename T> static std::string show(const T& v) { return std::to_string(v); }

    int passed_ = 0;
    int failed_ = 0;
};

} // namespace tavrel::wintest
