#!/usr/bin/python3
"""Write every data file the game loads into one folder.

    /usr/bin/python3 assets/generate.py --out build/data [--sheet docs]
    /usr/bin/python3 assets/generate.py --package build/package --app-id ID

The second form writes what an install adds: the desktop icons at every
hicolor size (icons/hicolor/NxN/apps/ID.png) and the first save file a new
player starts from (2.png, always the fresh one).

Needs Debian's python3-pil, python3-numpy and python3-fonttools, plus
vorbis-tools (oggenc) and fonts-dejavu-core.  The output is the same byte
for byte on every run.  The save file (2.png) is only written when the
folder has none, so a rebuild keeps the player's progress.
"""

import argparse
import os
import shutil
import sys
import time
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import font                      # noqa: E402
import icons                     # noqa: E402
import imaging                   # noqa: E402
import music                     # noqa: E402
import pictures_set1             # noqa: E402
import pictures_set2             # noqa: E402
import pictures_shared           # noqa: E402
import savefile                  # noqa: E402
import sound                     # noqa: E402

PICTURE_MODULES = [("Set 1", pictures_set1), ("Set 2", pictures_set2),
                   ("Shared by both sets", pictures_shared)]


def _write_pictures(out_dir):
    catalogue = []
    for heading, module in PICTURE_MODULES:
        roles = {}
        for name, (role, make) in module.pictures().items():
            imaging.save_png(make(), os.path.join(out_dir, name))
            roles[name] = role
        catalogue.append((heading, roles))
    return catalogue


def _write_package(folder, app_id):
    for size in icons.SIZES:
        apps = os.path.join(folder, "icons", "hicolor", "%dx%d" % (size, size),
                            "apps")
        os.makedirs(apps, exist_ok=True)
        imaging.save_png_rgba(icons.icon(size), os.path.join(apps, app_id + ".png"))
    savefile.write(os.path.join(folder, "2.png"))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", help="data folder to write")
    ap.add_argument("--sheet", help="also write contact-sheet.png and "
                    "button-symbols.png into this folder")
    ap.add_argument("--package", help="folder for the icons and the first "
                    "save file an install adds")
    ap.add_argument("--app-id", help="the icons' name (with --package)")
    args = ap.parse_args(argv)
    if args.package:
        if not args.app_id:
            ap.error("--package needs --app-id")
        _write_package(os.path.abspath(args.package), args.app_id)
        print("icons and first save file written to %s" % args.package)
    if not args.out:
        if not args.package:
            ap.error("give --out, --package or both")
        return
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    start = time.time()

    # music takes longest: start it first, on the other core
    with ProcessPoolExecutor(max_workers=2) as pool:
        tracks = [pool.submit(music.build_one, i, out)
                  for i in range(1, len(music.TRACKS) + 1)]

        font_path = os.path.join(out, "1.ttf")
        font.build(font_path)
        shutil.copyfile(os.path.join(HERE, "FONT-LICENSE.txt"),
                        os.path.join(out, "FONT-LICENSE.txt"))
        for _, module in PICTURE_MODULES:
            module.FONT = font_path
        catalogue = _write_pictures(out)
        sound.build(os.path.join(out, "1.wav"))
        if savefile.build(os.path.join(out, "2.png")):
            print("wrote a fresh save file 2.png")
        else:
            print("kept the existing save file 2.png")
        for t in tracks:
            t.result()

    if args.sheet:
        import sheet
        os.makedirs(args.sheet, exist_ok=True)
        sheet.contact_sheet(out, catalogue,
                            os.path.join(args.sheet, "contact-sheet.png"),
                            font_path)
        sheet.button_symbols(font_path, font.SYMBOLS,
                             os.path.join(args.sheet, "button-symbols.png"))
    print("game data written to %s in %.1f s" % (out, time.time() - start))


if __name__ == "__main__":
    main()
