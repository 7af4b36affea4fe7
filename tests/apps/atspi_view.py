"""What a screen reader sees of a running program, through the accessibility bus.

Usage: atspi_view.py dialog PID | saver PID | describes PID NAME TEXT | card PID TEXT...
       | named-cards PID NAME TEXT [NAME TEXT]...
Prints the tree it judged and exits 1 with the faults it found, 0 without.
Waits up to 30 s (ATSPI_VIEW_SECONDS) for the program's tree to settle into the expected shape;
"describes" waits for the one object called NAME to be described as TEXT;
"card" waits for the one card to read the TEXTs, in order, among its texts
(its footer, read only while it shows, among them); "named-cards" waits until
the card has been, at one time or another, called each NAME (the source of
its item, of several feeds) while it read the TEXT given with it.
"""
import os
import re
import sys
import time
import urllib.request
import xml.etree.ElementTree as ET

import pyatspi

FRAME_CAPTIONS = ("Osnovne nastavitve", "Naročeno poglavje")
SEEN = set()  # the names the card has been called so far ("named-cards")
LOADING_TEXT = "Prosimo počakajte trenutek"


def feed_titles():
    direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with direct.open(os.environ["FEED"], timeout=10) as answer:
        return [t.text.strip() for t in ET.fromstring(answer.read()).iter("title")]


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    if node is None:
        return out
    out.append((depth, node))
    for child in node:
        walk(child, depth + 1, out)
    return out


def describe(nodes):
    return "\n".join("%s%s '%s' %s" % ("  " * d, n.getRoleName(), n.name,
                                       n.getState().contains(pyatspi.STATE_FOCUSABLE) and "focusable" or "")
                     for d, n in nodes)


def dialog_faults(nodes):
    faults = []
    focusable = [n for _, n in nodes if n.getState().contains(pyatspi.STATE_FOCUSABLE)]
    names = [n.name for n in focusable]
    if len(focusable) < 18:  # two boxes, 14 options, the address box, two buttons: some may be unlisted
        faults.append("only %d focusable controls" % len(focusable))
    for n in focusable:
        if not n.name.strip():
            faults.append("a focusable %s has no name" % n.getRoleName())
    for name in sorted(set(names)):
        if names.count(name) > 1:
            faults.append("%d focusable controls are named '%s'" % (names.count(name), name))
    for caption in FRAME_CAPTIONS:
        holders = [n.getRoleName() for _, n in nodes if n.name == caption]
        if holders != ["panel"]:
            faults.append("'%s' names %s, not its frame alone" % (caption, holders))
    minutes = [n for n in focusable if n.name == "Čas med povezavo s strežnikom novic, v minutah"]
    if len(minutes) != 1 or minutes[0].description != "Od 1 do 99 minut":
        faults.append("the minutes box is not named by its row and unit")
    return faults


def saver_faults(app, nodes):
    faults = []
    windows = [child.name for child in app]
    if len(windows) != 1:
        faults.append("the application holds %d windows: %s" % (len(windows), windows))
    cards = [n for _, n in nodes if n.name == "Novica" or n.name.startswith("Novica – ")]
    if len(cards) != 1:
        faults.append("%d cards in the tree" % len(cards))
    else:
        texts = [child.name for child in cards[0]]
        if len(texts) < 3 or texts[0] not in feed_titles():
            faults.append("the card's first text is no title of the feed: %s" % texts)
        elif not re.search(r"\b(19|20)\d\d\b", texts[1]) or texts[2] in feed_titles() or not texts[2]:
            faults.append("the card reads %s, not title, date, description" % texts)
    if any(LOADING_TEXT in n.name for _, n in nodes):
        faults.append("the hidden loading panel's text is in the tree")
    return faults


def description_faults(nodes, name, text):
    found = [n.description for _, n in nodes if n.name == name]
    return [] if found == [text] else ["'%s' is described as %s, not '%s'" % (name, found, text)]


def card_faults(nodes, expected, name=None):
    cards = [n for _, n in nodes if (n.name == name if name else n.name == "Novica" or n.name.startswith("Novica – "))]
    if len(cards) != 1:
        return ["%d cards in the tree" % len(cards)]
    texts = [child.name for child in cards[0]]
    rest = iter(texts)
    missing = [text for text in expected if text not in rest]
    return ["the card reads %s, not %s in this order" % (texts, expected)] if missing else []


def judge(kind, app, nodes):
    if kind == "dialog":
        return dialog_faults(nodes)
    if kind == "describes":
        return description_faults(nodes, sys.argv[3], sys.argv[4])
    if kind == "card":
        return card_faults(nodes, sys.argv[3:])
    if kind == "named-cards":
        pairs = list(zip(sys.argv[3::2], sys.argv[4::2]))
        for name, text in pairs:
            if not card_faults(nodes, [text], name):
                SEEN.add(name)
        return ["the card was never called '%s' reading '%s'" % p for p in pairs if p[0] not in SEEN]
    return saver_faults(app, nodes)


def main():
    kind, pid = sys.argv[1], int(sys.argv[2])
    faults, nodes = ["no application with pid %d on the bus" % pid], []
    deadline = time.time() + float(os.environ.get("ATSPI_VIEW_SECONDS", "30"))
    while time.time() < deadline:
        app = application(pid)
        if app is not None:
            app.clearCache()
            nodes = walk(app)
            faults = judge(kind, app, nodes)
            if not faults:
                break
        time.sleep(0.5)
    print(describe(nodes))
    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
