"""walk.py LIBRARY: walk.c's walk through Python's ctypes, over the shared library LIBRARY.

Writes the same files in the working folder, walks each through the C interface, by
maxelem_next and by maxelem_read, and prints the same lines as walk.c; then gives a null handle
and null pointers to every function."""
import ctypes
import errno
import sys

lib = ctypes.CDLL(sys.argv[1])
Handle = ctypes.c_void_p
for name, args in {
    "maxelem_open": [ctypes.c_char_p, ctypes.POINTER(Handle)],
    "maxelem_open_memory": [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                            ctypes.POINTER(Handle)],
    "maxelem_first": [Handle],
    "maxelem_next": [Handle],
    "maxelem_end": [Handle],
    "maxelem_current": [Handle, ctypes.POINTER(ctypes.c_int)],
    "maxelem_code": [Handle],
    "maxelem_line": [Handle, ctypes.POINTER(ctypes.c_uint64)],
    "maxelem_message": [Handle, ctypes.POINTER(ctypes.c_char_p)],
    "maxelem_read": [Handle, ctypes.POINTER(ctypes.c_int), ctypes.c_size_t,
                     ctypes.POINTER(ctypes.c_size_t)],
}.items():
    getattr(lib, name).argtypes = args
    getattr(lib, name).restype = ctypes.c_int
lib.maxelem_close.argtypes = [Handle]
lib.maxelem_close.restype = None

NAMED = {0: "clean", 1: "not an integer", 2: "out of range", -errno.ENOENT: "no such file"}


def read_all(name):
    """The values of the file `name` by maxelem_read, three at a time, and the code."""
    e = Handle()
    lib.maxelem_open(name.encode(), ctypes.byref(e))
    values, got, out = (ctypes.c_int * 3)(), ctypes.c_size_t(), []
    while True:
        code = lib.maxelem_read(e, values, 3, ctypes.byref(got))
        out += values[: got.value]
        if got.value < 3:
            break
    assert lib.maxelem_end(e) == 1 and code == lib.maxelem_code(e), name
    lib.maxelem_close(e)
    return out, code


def walk(label, name, text=None):
    """Walks the file `name`, or `text` in memory named so, and prints its line."""
    e = Handle()
    if text is None:
        opened = lib.maxelem_open(name.encode(), ctypes.byref(e))
    else:
        opened = lib.maxelem_open_memory(text, len(text), name.encode(), ctypes.byref(e))
    assert e.value is not None, f"{name}: no handle"
    value, count, total = ctypes.c_int(), 0, 0
    step = lib.maxelem_first(e)
    while not lib.maxelem_end(e):
        assert step == 0 and lib.maxelem_current(e, ctypes.byref(value)) == 0, name
        total += value.value
        count += 1
        step = lib.maxelem_next(e)
    code = lib.maxelem_code(e)
    line, message = ctypes.c_uint64(), ctypes.c_char_p()
    assert step == code and opened in (0, code), f"{name}: the codes disagree"
    assert lib.maxelem_line(e, ctypes.byref(line)) == 0
    assert lib.maxelem_message(e, ctypes.byref(message)) == 0
    if text is None:
        values, read_code = read_all(name)
        assert (len(values), sum(values), read_code) == (count, total, code), name
    text = message.value.decode()
    print(f"{label}: {count} values, sum {total}, {NAMED.get(code, 'other')}, "
          f"line {line.value}, '{text}'")
    lib.maxelem_close(e)


files = {
    "valid": b"5 -3\n12 7\n",
    "bad": b"1 2\n3x 4\n",
    "range": b"7\n\n-2147483649 5\n",
    "utf16": b"\xff\xfe1\x00\n\x00-\x002\x00",
    "\u65e5\u672c.txt": b"40 2",
}
for name, data in files.items():
    with open(name, "wb") as f:
        f.write(data)
for name in [*files, "missing"]:
    walk("outside ASCII" if name.endswith(".txt") else name, name)
walk("memory", "text", b"1 2\n3x 4\n")

e, value, got = Handle(), ctypes.c_int(), ctypes.c_size_t()
line, message = ctypes.c_uint64(), ctypes.c_char_p()
refused = [
    lib.maxelem_open(None, ctypes.byref(e)) == -errno.EINVAL and e.value is None,
    lib.maxelem_open(b"valid", None) == -errno.EINVAL,
    lib.maxelem_open_memory(None, 0, b"text", ctypes.byref(e)) == -errno.EINVAL and not e.value,
    lib.maxelem_open_memory(b"1", 1, None, ctypes.byref(e)) == -errno.EINVAL and not e.value,
    lib.maxelem_open_memory(b"1", 1, b"text", None) == -errno.EINVAL,
    lib.maxelem_first(None) == -errno.EINVAL,
    lib.maxelem_next(None) == -errno.EINVAL,
    lib.maxelem_end(None) == -errno.EINVAL,
    lib.maxelem_current(None, ctypes.byref(value)) == -errno.EINVAL,
    lib.maxelem_code(None) == -errno.EINVAL,
    lib.maxelem_line(None, ctypes.byref(line)) == -errno.EINVAL,
    lib.maxelem_message(None, ctypes.byref(message)) == -errno.EINVAL,
    lib.maxelem_read(None, ctypes.byref(value), 1, ctypes.byref(got)) == -errno.EINVAL,
]
lib.maxelem_close(None)
assert lib.maxelem_open(b"valid", ctypes.byref(e)) == 0
refused += [
    lib.maxelem_current(e, None) == -errno.EINVAL,
    lib.maxelem_line(e, None) == -errno.EINVAL,
    lib.maxelem_message(e, None) == -errno.EINVAL,
    lib.maxelem_read(e, None, 1, ctypes.byref(got)) == -errno.EINVAL,
    lib.maxelem_read(e, ctypes.byref(value), 1, None) == -errno.EINVAL,
]
lib.maxelem_close(e)
print(f"nulls: {sum(refused)} of 18 refused")
