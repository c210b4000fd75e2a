"""A reader for the parts of a PE file the Windows tests check: the header (machine, PE32 or PE32+, GUI
subsystem), the imported DLLs, and the resources (version block, manifest, icon group). Standard library
only."""

import struct

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError("not an MZ file")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from("<HHIIIHH", d, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", d, optional)[0]
        self.pe32_plus = self.magic == 0x20B
        self.subsystem = struct.unpack_from("<H", d, optional + 68)[0]
        directories = optional + (112 if self.pe32_plus else 96)
        self.directories = [struct.unpack_from("<II", d, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", d, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), vaddr, max(vsize, rawsize), rawptr))

    def offset(self, rva):
        for _, vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rawptr + rva - vaddr
        raise ValueError("address %#x outside every section" % rva)

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imported_dlls(self):
        rva, _ = self.directories[1]
        names, at = [], self.offset(rva)
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if entry == (0, 0, 0, 0, 0):
                return names
            names.append(self.cstring(entry[3]))
            at += 20

    def resources(self):
        """{(type, id): bytes} for every resource, the first language of each."""
        root_rva, _ = self.directories[2]
        root = self.offset(root_rva)
        found = {}

        def entries(at):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                yield name, target

        for type_id, type_target in entries(root):
            for res_id, res_target in entries(root + (type_target & 0x7FFFFFFF)):
                for _, lang_target in entries(root + (res_target & 0x7FFFFFFF)):
                    data_rva, size = struct.unpack_from("<II", self.data, root + lang_target)
                    start = self.offset(data_rva)
                    found.setdefault((type_id, res_id), self.data[start:start + size])
        return found


def version_strings(block):
    """The fixed file version and the string table of a VS_VERSIONINFO block."""
    result = {"strings": {}, "tables": [], "translation": None}

    def read(at, end):
        length, value_length, is_text = struct.unpack_from("<HHH", block, at)
        key_end = block.index(b"\0\0", at + 6)
        while (key_end - at - 6) % 2:
            key_end = block.index(b"\0\0", key_end + 1)
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        return length, value_length, is_text, key, value_at

    def walk(at, end, parent):
        while at < end:
            length, value_length, is_text, key, value_at = read(at, end)
            if length == 0:
                break
            node_end = at + length
            if key == "VS_VERSION_INFO":
                ms, ls = struct.unpack_from("<II", block, value_at + 8)
                result["file_version"] = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
                ms, ls = struct.unpack_from("<II", block, value_at + 16)
                result["product_version"] = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
                children = (value_at + value_length + 3) & ~3
            elif parent == "StringFileInfo":
                result["tables"].append(key)
                children = value_at
            elif key == "Translation":
                result["translation"] = struct.unpack_from("<HH", block, value_at)
                children = node_end
            elif is_text and value_length and parent not in ("VS_VERSION_INFO",):
                text = block[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
                result["strings"][key] = text
                children = node_end
            else:
                children = value_at
            walk(children, node_end, key)
            at = (node_end + 3) & ~3

    walk(0, len(block), None)
    return result
