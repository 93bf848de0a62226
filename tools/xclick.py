#!/usr/bin/env python3
"""Clicks into a window of the running program on an X display and times the answer as the
user sees it: from the button's release to the last change of the screen in a region (the
grid), once the screen has stayed still for a while. Also takes screenshots (PNG).

  xclick.py windows                          the mapped top-level windows: id, x, y, w, h, title
  xclick.py shot FILE.png [TITLE]            the screen, or the window whose title holds TITLE
  xclick.py click TITLE X Y                  clicks at X, Y inside the window
  xclick.py time TITLE X Y [RX RY RW RH] [--quiet=S] [--timeout=S]
                                             clicks and prints the milliseconds to the last change
                                             of the region (the whole window when not given)
  xclick.py timekey TITLE KEY [RX RY RW RH] [--quiet=S] [--timeout=S]
                                             the same for a key (an X keysym name: Return, F5)
  xclick.py launch PROGRAM TITLE [RX RY RW RH] [--quiet=S] [--timeout=S]
                                             starts the program and prints the milliseconds to the
                                             last change of the region of its window TITLE

Needs libX11 and libXtst (Xvfb's clients have both); no Python packages."""
import ctypes
import ctypes.util
import struct
import subprocess
import sys
import time
import zlib

X = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
XT = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormaps", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XGetImage.restype = ctypes.POINTER(XImage)
X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
X.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
X.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong)]
X.XInternAtom.restype = ctypes.c_ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                 ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
X.XFree.argtypes = [ctypes.c_void_p]
X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
XT.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
XT.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
XT.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
X.XStringToKeysym.restype = ctypes.c_ulong
X.XStringToKeysym.argtypes = [ctypes.c_char_p]
X.XKeysymToKeycode.restype = ctypes.c_ubyte
X.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

dpy = X.XOpenDisplay(None)
if not dpy:
    sys.exit("xclick: no X display")
root = X.XDefaultRootWindow(dpy)


def title(w):
    atom, utf8 = X.XInternAtom(dpy, b"_NET_WM_NAME", 0), X.XInternAtom(dpy, b"UTF8_STRING", 0)
    t, f, n, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    if X.XGetWindowProperty(dpy, w, atom, 0, 1024, 0, utf8, ctypes.byref(t), ctypes.byref(f), ctypes.byref(n),
                            ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
        return ""
    s = ctypes.string_at(data.value, n.value).decode("utf-8", "replace")
    X.XFree(data)
    return s


def windows():
    """Mapped children of the root: (id, x, y, w, h, title)."""
    r, p, kids, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    X.XQueryTree(dpy, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n))
    out = []
    for i in range(n.value):
        w = kids[i]
        a = XWindowAttributes()
        if not X.XGetWindowAttributes(dpy, w, ctypes.byref(a)) or a.map_state != 2 or a.width < 8:
            continue
        out.append((w, a.x, a.y, a.width, a.height, title(w)))
    if kids:
        X.XFree(kids)
    return out


def find(name):
    """The newest mapped window whose title holds name (the last in stacking order)."""
    hits = [w for w in windows() if name in w[5]]
    if not hits:
        sys.exit(f"xclick: no window titled '{name}'")
    return hits[-1]


def grab(x, y, w, h):
    img = X.XGetImage(dpy, root, x, y, w, h, ctypes.c_ulong(-1).value, 2)  # ZPixmap
    if not img:
        sys.exit("xclick: XGetImage failed")
    im = img.contents
    data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    bpl = im.bytes_per_line
    im.destroy_image(img)
    return data, bpl


def png(path, x, y, w, h):
    data, bpl = grab(x, y, w, h)
    rows = bytearray()
    for r in range(h):
        line = data[r * bpl:r * bpl + 4 * w]
        rows.append(0)
        px = bytearray(3 * w)
        px[0::3], px[1::3], px[2::3] = line[2::4], line[1::4], line[0::4]  # BGRX to RGB
        rows += px

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def click(x, y):
    XT.XTestFakeMotionEvent(dpy, -1, x, y, 0)
    XT.XTestFakeButtonEvent(dpy, 1, 1, 0)
    X.XSync(dpy, 0)
    time.sleep(0.03)
    XT.XTestFakeButtonEvent(dpy, 1, 0, 0)
    X.XSync(dpy, 0)
    return time.monotonic()


def key(name):
    code = X.XKeysymToKeycode(dpy, X.XStringToKeysym(name.encode()))
    if not code:
        sys.exit(f"xclick: no key {name}")
    XT.XTestFakeKeyEvent(dpy, code, 1, 0)
    X.XSync(dpy, 0)
    t = time.monotonic()
    XT.XTestFakeKeyEvent(dpy, code, 0, 0)
    X.XSync(dpy, 0)
    return t


def settle(region, act, quiet, timeout, shown=False):
    """Runs act (which returns its moment) and waits until region has stayed still for quiet
    seconds: the milliseconds from the act to the region's last change. shown: the region has
    just appeared, so its first look counts as a change."""
    before = zlib.crc32(grab(*region)[0])
    t0 = act()
    last, seen = (time.monotonic() if shown else None), before
    while True:
        now = time.monotonic()
        h = zlib.crc32(grab(*region)[0])
        if h != seen:
            seen, last = h, now
        if last is not None and now - last > quiet:
            return (last - t0) * 1000
        if now - t0 > timeout:
            sys.exit("xclick: the region did not settle")
        if last is None and now - t0 > quiet + 5:
            sys.exit("xclick: the region never changed")


def main(argv):
    opts = {a.split("=")[0]: float(a.split("=")[1]) for a in argv if a.startswith("--")}
    args = [a for a in argv if not a.startswith("--")]
    if not args:
        sys.exit(__doc__)
    cmd = args[0]
    if cmd == "windows":
        for w in windows():
            print(*w)
    elif cmd == "shot":
        if len(args) > 2:
            _, x, y, w, h, _ = find(args[2])
        else:
            x, y, w, h = 0, 0, *[windows()[0][3], windows()[0][4]]
        png(args[1], x, y, w, h)
    elif cmd == "click":
        _, wx, wy, _, _, _ = find(args[1])
        click(wx + int(args[2]), wy + int(args[3]))
    elif cmd == "launch":
        quiet, timeout = opts.get("--quiet", 1.5), opts.get("--timeout", 60)
        t0 = time.monotonic()
        subprocess.Popen([args[1]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        while not [w for w in windows() if args[2] in w[5]]:
            if time.monotonic() - t0 > timeout:
                sys.exit("xclick: the window never came")
            time.sleep(0.002)
        _, wx, wy, ww, wh, _ = find(args[2])
        rx, ry, rw, rh = (int(v) for v in args[3:7]) if len(args) >= 7 else (0, 0, ww, wh)
        print(f"{settle((wx + rx, wy + ry, rw, rh), lambda: t0, quiet, timeout, shown=True):.0f}")
    elif cmd in ("time", "timekey"):
        _, wx, wy, ww, wh, _ = find(args[1])
        at = 4 if cmd == "time" else 3
        rx, ry, rw, rh = (int(v) for v in args[at:at + 4]) if len(args) >= at + 4 else (0, 0, ww, wh)
        region = (wx + rx, wy + ry, rw, rh)
        act = (lambda: click(wx + int(args[2]), wy + int(args[3]))) if cmd == "time" else (lambda: key(args[2]))
        print(f"{settle(region, act, opts.get('--quiet', 1.5), opts.get('--timeout', 60)):.0f}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
