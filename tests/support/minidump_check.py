"""Reads a minidump by the published MINIDUMP layout and checks what the crash tests expect.

usage: minidump_check.py DUMP CODE MODULE_PATH
CODE is the expected exception code (decimal); MODULE_PATH the program that must be listed
with its ELF build id. Prints one line per finding and exits 1 on the first failure.
"""
import struct
import sys


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def build_id(path):
    data = open(path, "rb").read()
    if data[:4] != b"\x7fELF":
        return b""
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    for i in range(phnum):
        p_type, _, p_offset, _, _, p_filesz = struct.unpack_from("<IIQQQQ", data, phoff + i * phentsize)
        if p_type != 4:
            continue
        n, end = p_offset, p_offset + p_filesz
        while n + 12 <= end:
            namesz, descsz, ntype = struct.unpack_from("<III", data, n)
            name_at = n + 12
            desc_at = name_at + ((namesz + 3) & ~3)
            if ntype == 3 and data[name_at:name_at + 4] == b"GNU\0":
                return data[desc_at:desc_at + descsz]
            n = desc_at + ((descsz + 3) & ~3)
    return b""


def main():
    dump_path, code, module_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    d = open(dump_path, "rb").read()
    sig, version, count, dir_rva = struct.unpack_from("<IIII", d, 0)
    if sig != 0x504D444D:
        fail("no MDMP signature")
    streams = {}
    for i in range(count):
        stype, size, rva = struct.unpack_from("<III", d, dir_rva + 12 * i)
        streams[stype] = (size, rva)
    for needed in (3, 4, 5, 6, 7, 0x47670009):
        if needed not in streams:
            fail(f"stream {needed:#x} missing")
    arch, = struct.unpack_from("<H", d, streams[7][1])
    if arch != 9:
        fail(f"processor architecture {arch}")
    _, rva = streams[3]
    nthreads, = struct.unpack_from("<I", d, rva)
    threads = {}
    for i in range(nthreads):
        tid, _, _, _, _, start, ssize, srva, csize, crva = struct.unpack_from("<IIIIQQIIII", d, rva + 4 + 48 * i)
        rsp, = struct.unpack_from("<Q", d, crva + 152)
        rip, = struct.unpack_from("<Q", d, crva + 248)
        if not (start <= rsp < start + ssize):
            fail(f"thread {tid}: stack {start:#x}+{ssize} does not hold rsp {rsp:#x}")
        threads[tid] = (rsp, rip)
    print("threads", nthreads)
    _, rva = streams[6]
    ex_tid, = struct.unpack_from("<I", d, rva)
    ex_code, = struct.unpack_from("<I", d, rva + 8)
    if ex_tid not in threads:
        fail(f"crashing thread {ex_tid} not in the thread list")
    if ex_code != code:
        fail(f"exception code {ex_code:#x}, expected {code:#x}")
    print("crashing thread", ex_tid, "code", hex(ex_code))
    _, rva = streams[4]
    nmods, = struct.unpack_from("<I", d, rva)
    want = build_id(module_path)
    found = False
    for i in range(nmods):
        at = rva + 4 + 108 * i
        name_rva, = struct.unpack_from("<I", d, at + 20)
        cv_size, cv_rva = struct.unpack_from("<II", d, at + 24 + 52)
        length, = struct.unpack_from("<I", d, name_rva)
        name = d[name_rva + 4:name_rva + 4 + length].decode("utf-16-le")
        cv = d[cv_rva:cv_rva + cv_size]
        if name == module_path:
            if cv[:4] != b"BpEL" or cv[4:] != want or not want:
                fail(f"{name}: build id {cv[4:].hex()} != {want.hex()}")
            found = True
    if not found:
        fail(f"{module_path} not among the {nmods} modules")
    print("module", module_path, "build id", want.hex())
    print("ok")


main()
