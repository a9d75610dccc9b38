#!/usr/bin/env python3
"""Builds the .deb with CPack into a temporary folder and checks what it holds."""
import argparse
import configparser
import os
import pathlib
import re
import sqlite3
import struct
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--dpkg-deb", required=True)
    parser.add_argument("--validate", required=True)
    args = parser.parse_args()
    source = pathlib.Path(args.source)

    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        run("cpack", "-G", "DEB", "-B", str(tmp / "out"), "--config",
            str(pathlib.Path(args.build) / "CPackConfig.cmake"))
        debs = list((tmp / "out").glob("quor_*.deb"))
        if len(debs) != 1:
            print("expected one quor_*.deb, found", debs)
            return 1
        deb = debs[0]

        # The file list.
        listing = run(args.dpkg_deb, "-c", str(deb)).stdout
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d")}
        expected = {
            "/usr/bin/quor", "/usr/bin/quor-cli", "/usr/share/quor/DB/ZYDB.dat",
            "/usr/share/applications/quor.desktop",
            "/usr/share/icons/hicolor/scalable/apps/quor.svg",
            "/usr/share/icons/hicolor/48x48/apps/quor.png",
            "/usr/share/icons/hicolor/128x128/apps/quor.png",
            "/usr/share/icons/hicolor/256x256/apps/quor.png",
        }
        expected |= {"/usr/share/quor/RPT/" + p.name for p in (source / "rpt").iterdir() if p.is_file()}
        expected |= {"/usr/share/quor/Help/" + p.name for p in (source / "help").iterdir() if p.is_file()}
        for missing in sorted(expected - files):
            check(False, "missing from the package: " + missing)
        check(not any("/RPT/src" in f for f in files), "the template sources are packaged")
        check(all(f.startswith("/usr/") for f in files), "files outside /usr: %s" % sorted(f for f in files if not f.startswith("/usr/")))

        # Dependencies: computed from the libraries, and the plugins loaded at run time.
        depends = run(args.dpkg_deb, "-f", str(deb), "Depends").stdout
        for package in ("libc6", "libqt6core6", "libqt6widgets6", "libqt6sql6-sqlite", "libqt6sql6-psql", "libpq5",
                        "libcurl4", "libgsf-1-114", "qt6-qpa-plugins",
                        "qt6-translations-l10n"):
            check(package in depends, "Depends lacks %s: %s" % (package, depends.strip()))
        check(run(args.dpkg_deb, "-f", str(deb), "Package").stdout.strip() == "quor", "package name")

        root = tmp / "root"
        run(args.dpkg_deb, "-x", str(deb), str(root))

        # The libraries only some commands use are opened when first needed:
        # the programs start without loading them.
        for program in ("quor", "quor-cli"):
            dynamic = run("readelf", "-d", str(root / "usr/bin" / program)).stdout
            needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
            check(bool(needed), "%s: no NEEDED entries read" % program)
            for late in ("libpq.so", "libcurl.so", "libgsf-1.so"):
                check(not any(name.startswith(late) for name in needed), "%s links %s at start" % (program, late))

        # The desktop entry.
        desktop = root / "usr/share/applications/quor.desktop"
        result = subprocess.run([args.validate, str(desktop)], capture_output=True, text=True)
        check(result.returncode == 0 and not result.stdout.strip(),
              "desktop-file-validate: " + result.stdout + result.stderr)
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        section = entry["Desktop Entry"]
        check(section.get("Name[zh_CN]") == "工资条", "Name[zh_CN]: %r" % section.get("Name[zh_CN]"))
        check(bool(section.get("Name")) and bool(section.get("Comment[zh_CN]")), "Name or Comment[zh_CN] missing")
        check("Office" in section.get("Categories", "").split(";") and
              "Finance" in section.get("Categories", "").split(";"), "Categories: " + section.get("Categories", ""))
        check(section.get("Icon") == "quor", "Icon: %r" % section.get("Icon"))
        check((root / "usr/bin" / section.get("Exec", "").split()[0]).is_file(), "Exec names no packaged program")

        for size in (48, 128, 256):
            icon = root / ("usr/share/icons/hicolor/%dx%d/apps/quor.png" % (size, size))
            check(png_size(icon) == (size, size), "icon %d: %s" % (size, png_size(icon)))

        # The initial database is a fresh one, readable by every user.
        database = root / "usr/share/quor/DB/ZYDB.dat"
        connection = sqlite3.connect("file:%s?mode=ro" % database, uri=True)
        months = connection.execute("select count(*) from TGZMonth").fetchone()[0]
        connection.close()
        check(months == 0, "the initial database holds %d months" % months)
        check(database.stat().st_mode & 0o444 == 0o444, "the initial database is not readable by all")

        # Run as installed: the data goes to the user's folder, nothing beside the program.
        home = tmp / "home"
        home.mkdir()
        environment = dict(os.environ, HOME=str(home))
        environment.pop("XDG_DATA_HOME", None)
        before = sorted(p for p in root.rglob("*"))
        result = subprocess.run([str(root / "usr/bin/quor-cli"), "demo", "--month", "202611"],
                                capture_output=True, text=True, env=environment)
        check(result.returncode == 0, "quor-cli demo: " + result.stdout + result.stderr)
        user_database = home / ".local/share/quor/DB/ZYDB.dat"
        check(user_database.is_file(), "no database under ~/.local/share/quor")
        check(sorted(p for p in root.rglob("*")) == before, "the installed files changed")
        if user_database.is_file():
            check(user_database.stat().st_mode & 0o077 == 0, "the user's database is readable by others")
            connection = sqlite3.connect(user_database)
            check(connection.execute("select count(*) from TGZ where GZMonth='202611'").fetchone()[0] > 0,
                  "the demo month is not in the user's database")
            connection.close()
        result = subprocess.run([str(root / "usr/bin/quor-cli"), "print", "--what", "slips", "--month", "202611",
                                 "--pdf", str(tmp / "slips.pdf")], capture_output=True, text=True, env=environment)
        check(result.returncode == 0 and (tmp / "slips.pdf").stat().st_size > 0,
              "printing with the shared templates: " + result.stdout + result.stderr)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
