#!/usr/bin/env python3
"""A sample news portal on 127.0.0.1 for trying the screen saver offline.

It writes a feed of its own (Slovene items, ISO-8859-2 like the portal's),
draws a picture for each item with ImageMagick, and serves them with the
articles. The port it took is written to --port-file; every channel's feed
address (/feeds/NN.xml) gives the same sample.
"""
import argparse
import email.utils
import functools
import http.server
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

# title, description, sky (top, bottom), sun colour
ITEMS = [
    ("Nad Triglavom se je zjasnilo",
     "Po tednu dežja je sonce znova posijalo na vrhove Julijskih Alp. "
     "Planinci so že zgodaj zjutraj napolnili koče pod Kredarico.",
     ("#1565c0", "#90caf9"), "#ffd54f"),
    ("Ljubljanica dobila novo brv",
     "Med Tromostovjem in Čevljarskim mostom so odprli lesen most za pešce. "
     "Mestni arhitekti pravijo, da bo zdržal vsaj sto let.",
     ("#283593", "#9fa8da"), "#fff176"),
    ("Kurenti so odgnali zimo",
     "Ptujski kurenti so s hrupom zvoncev obšli mesto in po stari navadi "
     "prinesli pomlad nekaj tednov prezgodaj.",
     ("#4a148c", "#ce93d8"), "#ffb74d"),
    ("Čebelarji štejejo rekordno letino",
     "Slovenski čebelarji so letos natočili največ akacijevega medu v zadnjih "
     "desetih letih. Za to so zaslužne tople noči v maju.",
     ("#e65100", "#ffcc80"), "#fff9c4"),
    ("Šolarji zgradili robota, ki zaliva vrt",
     "Učenci osnovne šole v Žalcu so iz starih delov sestavili robota, ki "
     "sam meri vlago zemlje in zaliva paradižnik.",
     ("#00695c", "#80cbc4"), "#ffee58"),
    ("Ribiči na Obali zadovoljni z ulovom",
     "V Piranskem zalivu je bilo letos več sardel kot lani. Ribiči upajo, "
     "da bo tako ostalo tudi jeseni.",
     ("#01579b", "#81d4fa"), "#ffe082"),
]

# Every picture stands on the same meadow, so a screenshot can be told to show one.
MEADOW = "#3cb043"


def draw_picture(path, index, sky, sun):
    w, h = 320, 240
    sx = 70 + index * 37 % 180
    hill = 150 + index * 13 % 30
    subprocess.run([
        "convert", "-size", f"{w}x{h}", f"gradient:{sky[0]}-{sky[1]}",
        "-fill", sun, "-draw", f"circle {sx},70 {sx + 28},70",
        "-fill", "#2e7d32", "-draw", f"ellipse {w // 3},{hill + 40} 170,70 180,360",
        "-fill", "#1b5e20", "-draw", f"ellipse {w - 60},{hill + 50} 150,60 180,360",
        "-fill", MEADOW, "-draw", f"rectangle 0,{h - 60} {w},{h}",
        "-quality", "92", str(path)], check=True)


def article_page(title, description):
    return (f"<!DOCTYPE html><html lang=\"sl\"><meta charset=\"utf-8\">"
            f"<title>{title}</title><h1>{title}</h1><p>{description}</p>"
            f"<p><em>Vzorčna novica predstavitve programa vitrasol.</em></p></html>")


def write_site(root, host):
    (root / "feeds").mkdir()
    (root / "slike").mkdir()
    (root / "clanki").mkdir()
    now = time.time()
    feed = ['<?xml version="1.0" encoding="iso-8859-2"?>',
            '<rss version="2.0"><channel>',
            "<title>Vzorčne novice</title>",
            f"<link>http://{host}/</link>"]
    for i, (title, description, sky, sun) in enumerate(ITEMS):
        picture = f"slike/{i + 1}.jpg"
        article = f"clanki/{i + 1}.html"
        draw_picture(root / picture, i, sky, sun)
        (root / article).write_text(article_page(title, description), encoding="utf-8")
        date = email.utils.formatdate(now - i * 5400, localtime=True)
        feed += ["<item>",
                 f"<title>{title}</title>",
                 f"<link>http://{host}/{article}</link>",
                 f"<description><![CDATA[{description}]]></description>",
                 f"<pubDate>{date}</pubDate>",
                 f'<enclosure url="http://{host}/{picture}" length="{(root / picture).stat().st_size}"'
                 ' type="image/jpeg" />',
                 "</item>"]
    feed.append("</channel></rss>\n")
    data = "\n".join(feed).encode("iso-8859-2")
    for n in range(19):
        (root / "feeds" / f"{n:02}.xml").write_bytes(data)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0, help="0 takes a free one")
    parser.add_argument("--port-file", help="where to write the port once serving")
    args = parser.parse_args()
    # The demo ends the server with SIGTERM; leave through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    with tempfile.TemporaryDirectory(prefix="vitrasol-demo-") as tmp:
        root = pathlib.Path(tmp)
        handler = functools.partial(QuietHandler, directory=str(root))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
        port = server.server_address[1]
        write_site(root, f"127.0.0.1:{port}")
        if args.port_file:
            tmp_file = args.port_file + ".tmp"
            pathlib.Path(tmp_file).write_text(f"{port}\n")
            os.replace(tmp_file, args.port_file)
        print(f"demo: sample feed at http://127.0.0.1:{port}/feeds/00.xml", file=sys.stderr)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
        finally:
            server.server_close()


if __name__ == "__main__":
    main()
