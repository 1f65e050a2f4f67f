#!/usr/bin/env python3
"""Turns the texts of the information windows (scripts/texts/*.txt, UTF-8) into the RTF
files shipped in data/ (Windows-1251, non-ASCII characters as \\'hh escapes), and the
language texts (scripts/languages/NAME.txt, UTF-8 "key = value" lines) into the language
files data/NAME.lng.

The built-in (Russian) texts, scripts/texts/_*.txt, are also written as Russian_*.rtf for the
Russian language file. The Russian language file itself comes from the program's table of
built-in texts, core/language_keys.h, so that it always says what the program shows without
a language file.

Run after editing a text: python3 scripts/make_texts.py
The results are committed. --out DIR writes them to DIR instead of data/; --check writes
them to a temporary folder and fails if any differs from its copy in data/ (the texts test).

Language files are 8-bit Windows-1251 text with CR LF line ends: a comment, the group
[MainWin] and the keys in the order of the table. Every language has the keys of the table,
none empty. Letters Windows-1251 lacks are spelled out (German a-umlaut as
"ae", sharp s as "ss"); the RTF texts keep them as \\uN characters.

Markup of the RTF sources, one paragraph per line:
  "= text"    centred title          "== text"  heading, after a small gap
  "- text"    bulleted paragraph     "> text"   indented paragraph
  "" (empty)  small gap              any other  plain paragraph
Inside a line: **bold**, //italic//, __underlined__, ``fixed-width``, {{red}}, [[green]].
"""

import argparse
import filecmp
import os
import re
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = os.path.join(ROOT, "scripts", "texts")
LANGUAGES = os.path.join(ROOT, "scripts", "languages")
TABLE = os.path.join(ROOT, "core", "language_keys.h")
# The information windows read "<first seven letters of the language>_avtori.rtf" and so on.
RUSSIAN = "Russian"

HEADER = (r"{\rtf1\ansi\ansicpg1251\deff0"
          r"{\fonttbl{\f0\fswiss\fcharset204 Arial;}{\f1\fmodern\fcharset204 Courier New;}}"
          r"{\colortbl;\red0\green0\blue0;\red0\green60\blue150;\red190\green0\blue0;"
          r"\red0\green120\blue0;\red110\green110\blue110;}"
          "\n" r"{\*\generator Glimmora make_texts;}\viewkind4\uc1\f0\fs18" "\n")

INLINE = [
    (re.compile(r"\*\*(.+?)\*\*"), r"{\\b \1}"),
    (re.compile(r"//(.+?)//"), r"{\\i \1}"),
    (re.compile(r"__(.+?)__"), r"{\\ul \1}"),
    (re.compile(r"``(.+?)``"), r"{\\f1 \1}"),
    (re.compile(r"\{\{(.+?)\}\}"), r"{\\cf3 \1}"),
    (re.compile(r"\[\[(.+?)\]\]"), r"{\\cf4 \1}"),
]


def escape(text):
    """RTF-escapes one line of text; markup is applied afterwards on the escaped text."""
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            try:
                out.append("\\'%02x" % ch.encode("cp1251")[0])
            except UnicodeEncodeError:
                out.append("\\u%d?" % (ord(ch) if ord(ch) < 32768 else ord(ch) - 65536))
    return "".join(out)


def inline(text):
    # markup braces were escaped by escape(); match them in their escaped form
    text = escape(text)
    text = text.replace("\\{\\{", "{{").replace("\\}\\}", "}}")
    for pattern, replacement in INLINE:
        text = pattern.sub(replacement, text)
    return text


def paragraph(line):
    if line.startswith("== "):
        return r"{\pard\fs8\par}{\pard\sb160\sa60\keepn\b\fs22\cf2 " + inline(line[3:]) + r"\par}"
    if line.startswith("= "):
        return r"{\pard\qc\sa120\b\fs28\cf2 " + inline(line[2:]) + r"\par}"
    if line.startswith("- "):
        return r"{\pard\li200\fi-120\sa40 \'95 " + inline(line[2:]) + r"\par}"
    if line.startswith("> "):
        return r"{\pard\li300\sa40 " + inline(line[2:]) + r"\par}"
    if not line:
        return r"{\pard\fs8\par}"
    return r"{\pard\sa60 " + inline(line) + r"\par}"


def convert(source, target):
    with open(source, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    body = "\n".join(paragraph(line) for line in lines)
    with open(target, "wb") as f:
        f.write((HEADER + body + "\n}\n").encode("ascii"))


SPELLED_OUT = {"ä": "ae", "ö": "oe", "ü": "ue", "Ä": "Ae", "Ö": "Oe", "Ü": "Ue", "ß": "ss"}


def language_entries(source):
    """The (key, value) pairs of a language source, in file order."""
    entries = []
    with open(source, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            key, sep, value = line.partition("=")
            if not sep or not key.strip() or not value.strip():
                raise SystemExit("%s:%d: expected 'key = text'" % (source, number))
            entries.append((key.strip(), value.strip()))
    return entries


def cp1251(text, where):
    text = "".join(SPELLED_OUT.get(ch, ch) for ch in text)
    try:
        return text.encode("cp1251")
    except UnicodeEncodeError as error:
        raise SystemExit("%s: %r has no Windows-1251 form" % (where, error.object[error.start]))


# One row of kLanguageKeys: {"key", "text" (one literal or several joined), TextPlace::...}.
TABLE_ROW = re.compile(r'\{"(\w*)",\s*((?:"[^"\\]*"\s*)+),\s*TextPlace::\w+\}')


def built_in_entries():
    """The (key, built-in text) rows of the program's table, in table order."""
    with open(TABLE, encoding="utf-8") as f:
        source = f.read()
    start = source.find("kLanguageKeys[] = {")
    end = source.find("\n};", start)
    if start < 0 or end < 0:
        raise SystemExit("%s: kLanguageKeys not found" % TABLE)
    table = source[start:end]
    entries = [(key, "".join(re.findall(r'"([^"]*)"', texts))) for key, texts in TABLE_ROW.findall(table)]
    # Every row must be read: a row in another form (an escape, a named constant) would
    # otherwise be left out of the Russian language file without a word.
    if len(entries) != table.count("TextPlace::"):
        raise SystemExit("%s: a row of kLanguageKeys is not a plain {\"key\", \"text\", place}" % TABLE)
    return entries


def write_language(entries, target, where):
    name = os.path.basename(target)[:-4]
    lines = ["; Glimmora language file: " + name, "[MainWin]"]
    lines += ["%s = %s" % entry for entry in entries]
    with open(target, "wb") as f:
        f.write(b"".join(cp1251(line, where) + b"\r\n" for line in lines))


def convert_language(source, target, keys):
    entries = language_entries(source)
    if [key for key, _ in entries] != keys:
        missing = [key for key in keys if key not in dict(entries)]
        raise SystemExit("%s: the keys differ from those of %s (missing: %s)" %
                         (source, TABLE, ", ".join(missing) or "none; extra or out of order"))
    write_language(entries, target, source)


def make(out):
    """Writes every result into the folder out; returns their file names."""
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(SOURCES)):
        if name.endswith(".txt"):
            convert(os.path.join(SOURCES, name), os.path.join(out, name[:-4] + ".rtf"))
            # The built-in language's texts ("_name") also serve the Russian language file.
            if name.startswith("_"):
                convert(os.path.join(SOURCES, name), os.path.join(out, RUSSIAN + name[:-4] + ".rtf"))
    built_in = built_in_entries()
    write_language(built_in, os.path.join(out, RUSSIAN + ".lng"), TABLE)
    keys = [key for key, _ in built_in]
    for name in sorted(os.listdir(LANGUAGES)):
        if name.endswith(".txt"):
            convert_language(os.path.join(LANGUAGES, name), os.path.join(out, name[:-4] + ".lng"), keys)
    return sorted(os.listdir(out))


def check():
    """Fails, naming the files, when a result differs from the one committed in data/."""
    data = os.path.join(ROOT, "data")
    with tempfile.TemporaryDirectory() as out:
        stale = [name for name in make(out)
                 if not os.path.exists(os.path.join(data, name))
                 or not filecmp.cmp(os.path.join(out, name), os.path.join(data, name), shallow=False)]
    if stale:
        raise SystemExit("differ from their sources (run python3 scripts/make_texts.py): " +
                         " ".join("data/" + name for name in stale))


def main():
    parser = argparse.ArgumentParser(description="Writes the RTF texts and the language files.")
    parser.add_argument("--out", default=os.path.join(ROOT, "data"), help="folder of the results (data/)")
    parser.add_argument("--check", action="store_true", help="compare the results with data/, write nothing")
    arguments = parser.parse_args()
    if arguments.check:
        check()
    else:
        make(arguments.out)


if __name__ == "__main__":
    main()
