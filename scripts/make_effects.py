#!/usr/bin/env python3
"""Writes data/effect.sdu, the running-lights effects shipped with Glimmora.

Run after editing an effect or a name: python3 scripts/make_effects.py
The result is committed. It is Windows-1251 text with CR LF line ends. Each effect is
written as one pair of lines per language (the language's name line, then the effect's name
in that language), an optional "speed=N" line, then its lines: 18 characters of "0"/"1"
(channel 1 first) or "delay=N" (a pause of N engine passes).

The built-in language is named "" (an empty line), so the file holds no other empty line:
the line after every empty line becomes an effect name. A new language is one more entry in
NAMES, with a name for every effect.
"""

import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "effect.sdu")
CHANNELS = 18


def lit(channels):
    """A step line with the given channels (1..18) lit; others outside the range are ignored."""
    on = set(c for c in channels if 1 <= c <= CHANNELS)
    return "".join("1" if c in on else "0" for c in range(1, CHANNELS + 1))


def delay(passes):
    return "delay=%d" % passes


def calm_wave():
    lines = []
    for start in range(1, CHANNELS + 1):
        lines += [lit((c - 1) % CHANNELS + 1 for c in range(start, start + 3)), delay(25)]
    return lines


def chase(order):
    return [lit([c]) for c in order]


def bounce():
    return chase(list(range(1, CHANNELS + 1)) + list(range(CHANNELS - 1, 1, -1)))


def fill_and_drain():
    fill = [lit(range(1, k + 1)) for k in range(1, CHANNELS + 1)]
    drain = [lit(range(k + 1, CHANNELS + 1)) for k in range(1, CHANNELS + 1)]
    return fill + [delay(10)] + drain + [delay(10)]


def centre_out_and_back():
    half = CHANNELS // 2
    out = [lit([half - r, half + 1 + r]) for r in range(half)]
    return out + out[-2:0:-1]


def alternate(groups, pause):
    lines = []
    for group in groups:
        lines += [lit(group), delay(pause)]
    return lines


def sparkle():
    # A fixed seed: the same sparkle every time the file is made.
    rng = random.Random(1251)
    return [lit(rng.sample(range(1, CHANNELS + 1), 3)) for _ in range(32)]


def waves():
    period, width = 9, 4
    return [lit(c for c in range(1, CHANNELS + 1) if (c - 1 - t) % period < width) for t in range(period)]


def strobe():
    return [lit(range(1, CHANNELS + 1)), delay(2), lit([]), delay(8)]


def slow_build_up():
    order = list(range(1, CHANNELS + 1))
    random.Random(18).shuffle(order)
    lines = []
    for k in range(1, CHANNELS + 1):
        lines += [lit(order[:k]), delay(12)]
    return lines + [delay(40), lit([]), delay(30)]


def crossing():
    return [lit([1 + t, CHANNELS - t]) for t in range(CHANNELS)]


def twin_chase():
    half = CHANNELS // 2
    return [lit([1 + t, 1 + half + t]) for t in range(half)]


def snake():
    length = 5
    return [lit(range(head - length + 1, head + 1)) for head in range(1, CHANNELS + length)]


def pairs():
    forth = [lit([2 * i - 1, 2 * i]) for i in range(1, CHANNELS // 2 + 1)]
    return forth + forth[-2:0:-1]


def curtain():
    half = CHANNELS // 2
    closing = [lit(list(range(1, r + 1)) + list(range(CHANNELS + 1 - r, CHANNELS + 1))) for r in range(1, half + 1)]
    opening = [lit(list(range(1, half + 1 - r)) + list(range(half + 1 + r, CHANNELS + 1))) for r in range(1, half + 1)]
    return closing + [delay(15)] + opening + [delay(15)]


# Every effect in the order of EffectCombo: key, speed ("speed=" line, or None to keep the
# speed of the preset), lines. Item 0 is the calm default. The random choice is the last item
# of the list and has no lines; it is written after these.
EFFECTS = [
    ("calm_wave", None, calm_wave()),
    ("chase_right", 0, chase(range(1, CHANNELS + 1))),
    ("chase_left", 0, chase(range(CHANNELS, 0, -1))),
    ("bounce", 0, bounce()),
    ("fill_and_drain", 0, fill_and_drain()),
    ("centre_out", 0, centre_out_and_back()),
    ("halves", 0, alternate([range(1, 10), range(10, 19)], 20)),
    ("odd_even", 0, alternate([range(1, 19, 2), range(2, 19, 2)], 15)),
    ("sparkle", 0, sparkle()),
    ("waves", 1, waves()),
    ("strobe", 0, strobe()),
    ("slow_build_up", 0, slow_build_up()),
    ("crossing", 0, crossing()),
    ("twin_chase", 0, twin_chase()),
    ("snake", 0, snake()),
    ("pairs", 1, pairs()),
    ("curtain", 0, curtain()),
    ("thirds", 0, alternate([range(1, 7), range(7, 13), range(13, 19)], 12)),
]
RANDOM = "random"

# Effect names per language: the language's name line (its LanguageName, "" for the
# built-in Russian) and a name for every effect key, RANDOM included.
NAMES = {
    "": {
        "calm_wave": "Спокойная волна",
        "chase_right": "Бег вправо",
        "chase_left": "Бег влево",
        "bounce": "Маятник",
        "fill_and_drain": "Наполнение",
        "centre_out": "Из центра",
        "halves": "Половинки",
        "odd_even": "Чёт-нечет",
        "sparkle": "Искры",
        "waves": "Волны",
        "strobe": "Стробоскоп",
        "slow_build_up": "Нарастание",
        "crossing": "Встречные",
        "twin_chase": "Двойной бег",
        "snake": "Змейка",
        "pairs": "Пары",
        "curtain": "Занавес",
        "thirds": "Три группы",
        RANDOM: "Случайный",
    },
    "English": {
        "calm_wave": "Calm wave",
        "chase_right": "Chase right",
        "chase_left": "Chase left",
        "bounce": "Bounce",
        "fill_and_drain": "Fill and drain",
        "centre_out": "Centre out",
        "halves": "Halves",
        "odd_even": "Odd and even",
        "sparkle": "Sparkle",
        "waves": "Waves",
        "strobe": "Strobe",
        "slow_build_up": "Slow build-up",
        "crossing": "Crossing",
        "twin_chase": "Twin chase",
        "snake": "Snake",
        "pairs": "Pairs",
        "curtain": "Curtain",
        "thirds": "Thirds",
        RANDOM: "Random",
    },
    # Windows-1251 has no umlauts: the German names do without them.
    "Deutsch": {
        "calm_wave": "Ruhige Welle",
        "chase_right": "Lauf nach rechts",
        "chase_left": "Lauf nach links",
        "bounce": "Pendel",
        "fill_and_drain": "Flut und Ebbe",
        "centre_out": "Von der Mitte",
        "halves": "Halb und halb",
        "odd_even": "Gerade/Ungerade",
        "sparkle": "Funken",
        "waves": "Wellen",
        "strobe": "Stroboskop",
        "slow_build_up": "Langsamer Aufbau",
        "crossing": "Gegenlauf",
        "twin_chase": "Doppellauf",
        "snake": "Schlange",
        "pairs": "Paare",
        "curtain": "Vorhang",
        "thirds": "Drittel",
        RANDOM: "Zufall",
    },
    "Ukrainian": {
        "calm_wave": "Спокійна хвиля",
        "chase_right": "Біг праворуч",
        "chase_left": "Біг ліворуч",
        "bounce": "Маятник",
        "fill_and_drain": "Наповнення",
        "centre_out": "Від центру",
        "halves": "Половинки",
        "odd_even": "Парні-непарні",
        "sparkle": "Іскри",
        "waves": "Хвилі",
        "strobe": "Стробоскоп",
        "slow_build_up": "Наростання",
        "crossing": "Зустрічні",
        "twin_chase": "Подвійний біг",
        "snake": "Змійка",
        "pairs": "Пари",
        "curtain": "Завіса",
        "thirds": "Три групи",
        RANDOM: "Випадковий",
    },
}


# The Russian language file names the effects as the built-in language does.
NAMES["Russian"] = dict(NAMES[""])


def check(keys):
    """Names must be found as whole lines and never be mistaken for other kinds of line."""
    seen = {}
    for language, names in NAMES.items():
        assert set(names) == set(keys), "language %r lacks or adds names" % language
        for key, name in names.items():
            assert name and name not in NAMES, "name %r of %r is empty or a language line" % (name, language)
            assert not name.startswith(("0", "1", "speed=", "delay=")), "name %r reads as an effect line" % name
            assert "\r" not in name and "\n" not in name
            assert seen.setdefault(name, key) == key, "name %r names two effects" % name
    for key, speed, lines in EFFECTS:
        assert lines, key
        assert speed is None or 0 <= speed <= 5, key
        for line in lines:
            assert len(line) == CHANNELS and set(line) <= {"0", "1"} or line.startswith("delay="), (key, line)


def main():
    keys = [key for key, _, _ in EFFECTS] + [RANDOM]
    check(keys)
    out = []
    for key, speed, lines in EFFECTS + [(RANDOM, None, [])]:
        for language, names in NAMES.items():
            out += [language, names[key]]
        if speed is not None:
            out.append("speed=%d" % speed)
        out += lines
    with open(OUT, "wb") as f:
        f.write("".join(line + "\r\n" for line in out).encode("cp1251"))


if __name__ == "__main__":
    main()
