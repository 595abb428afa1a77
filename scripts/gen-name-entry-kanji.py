#!/usr/bin/env python3
"""Writes the kanji of the name entry's kanji pages (pages 4-56) from the
readings of Debian's kanjidic package (/usr/share/edict/kanjidic).

    scripts/gen-name-entry-kanji.py [dictionary]

Two files are written:
- game/rt560e/system/name_entry_kanji.h: the kanji of each page, in order;
- tests/game/rt560e/system/name_entry_kanji_readings.h: the reading each kanji
  is filed under, page by page, for the tests of the order.

Each page is filed under one kana of the reading index (voiced and small kana
count as their plain kana), holds a fixed number of kanji and begins and ends
with a fixed kanji (PAGES below). A kanji is filed under one of its readings
(on or kun, in hiragana, without the okurigana dot); the kanji of all pages
run in reading order, as a dictionary orders its entries: by the kana with
voicing and small kana folded, then plain before voiced before semi-voiced,
then large before small kana, and equal readings by their JIS X 0208 code.
Between the bounds of a page the most frequent kanji are taken (newspaper
frequency, then school grade, then the code), each kanji once: first under
its first reading (the common on reading), then, for pages still short,
under another of its readings.

The output is committed; the script runs only when the pages are to change
(`apt-get install kanjidic` brings the dictionary).
"""
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = ROOT / 'game/rt560e/system/name_entry_kanji.h'
READINGS = ROOT / 'tests/game/rt560e/system/name_entry_kanji_readings.h'
DICTIONARY = '/usr/share/edict/kanjidic'
TOTAL = 2238

# Page, reading-index kana, count, first and last kanji.
PAGES = [
    (4, 'あ', 19, '亜', '闇'), (5, 'い', 48, '以', '隕'), (6, 'う', 15, '右', '吽'), (7, 'え', 43, '餌', '閻'),
    (8, 'お', 26, '汚', '音'), (9, 'か', 89, '下', '穫'), (10, 'か', 83, '覚', '願'), (11, 'き', 80, '企', '牛'),
    (12, 'き', 61, '去', '矜'), (13, 'く', 29, '九', '軍'), (14, 'け', 89, '袈', '限'), (15, 'け', 2, '呟', '眩'),
    (16, 'こ', 89, '個', '項'), (17, 'こ', 48, '香', '渾'), (18, 'さ', 81, '些', '竄'), (19, 'し', 89, '仕', '赦'),
    (20, 'し', 89, '斜', '蠢'), (21, 'し', 89, '楯', '畳'), (22, 'し', 55, '穣', '靭'), (23, 'す', 24, '須', '寸'),
    (24, 'せ', 89, '世', '然'), (25, 'せ', 2, '全', '膳'), (26, 'そ', 83, '噌', '遜'), (27, 'た', 78, '他', '談'),
    (28, 'ち', 69, '値', '鎮'), (29, 'つ', 16, '津', '鶴'), (30, 'て', 53, '亭', '電'), (31, 'と', 89, '兎', '豚'),
    (32, 'と', 6, '頓', '貪'), (33, 'な', 14, '奈', '汝'), (34, 'に', 13, '二', '認'), (35, 'ぬ', 1, '濡', '濡'),
    (36, 'ね', 9, '寧', '唸'), (37, 'の', 10, '乃', '覗'), (38, 'は', 76, '巴', '蛮'), (39, 'ひ', 57, '卑', '瓶'),
    (40, 'ふ', 55, '不', '聞'), (41, 'へ', 26, '併', '弁'), (42, 'ほ', 73, '保', '凡'), (43, 'ま', 23, '摩', '萬'),
    (44, 'み', 10, '味', '罠'), (45, 'む', 7, '務', '娘'), (46, 'め', 12, '冥', '面'), (47, 'も', 19, '模', '門'),
    (48, 'や', 13, '也', '柳'), (49, 'ゆ', 22, '愉', '夕'), (50, 'よ', 33, '予', '淀'), (51, 'ら', 20, '羅', '爛'),
    (52, 'り', 49, '利', '躙'), (53, 'る', 4, '瑠', '類'), (54, 'れ', 26, '令', '錬'), (55, 'ろ', 22, '呂', '論'),
    (56, 'わ', 11, '倭', '腕'),
]
# Readings a page bound is filed under that the dictionary does not list.
EXTRA_READINGS = {'唸': ['ねん']}

VOICED = 'がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽゔ'
PLAIN = 'かきくけこさしすせそたちつてとはひふへほはひふへほう'
SMALL = 'ぁぃぅぇぉっゃゅょゎ'
LARGE = 'あいうえおつやゆよわ'
FOLD = str.maketrans(VOICED + SMALL, PLAIN + LARGE)


SEMI_VOICED = 'ぱぴぷぺぽ'


def fold(reading):
    return reading.translate(FOLD)


def collate(reading):
    """The reading's sort key: the folded kana first, then plain before
    voiced before semi-voiced, then large before small kana."""
    voicing = tuple(2 if c in SEMI_VOICED else 1 if c in VOICED else 0 for c in reading)
    size = tuple(1 if c in SMALL else 0 for c in reading)
    return (fold(reading), voicing, size)


def hiragana(text):
    return ''.join(chr(ord(c) - 0x60) if 'ァ' <= c <= 'ヶ' else c for c in text)


def is_kana(c):
    return '\u3041' <= c <= '\u30ff'


def parse(path):
    """kanji -> (JIS code, readings in dictionary order, frequency rank)."""
    entries = {}
    for line in Path(path).read_bytes().decode('euc_jp').splitlines():
        if line.startswith('#'):
            continue
        fields = line.split(' ')
        kanji, jis = fields[0], int(fields[1], 16)
        readings, frequency, grade = [], None, None
        for field in fields[2:]:
            if field.startswith('{') or field in ('T1', 'T2'):
                break  # meanings, or the name readings that follow T1 / T2
            if field[:1] == 'F' and field[1:].isdigit():
                frequency = int(field[1:])
            elif field[:1] == 'G' and field[1:].isdigit():
                grade = int(field[1:])
            body = field.strip('-')
            if body and is_kana(body[0]):
                reading = hiragana(body.replace('.', '').replace('-', ''))
                if reading and reading not in readings:
                    readings.append(reading)
        rank = (0, frequency) if frequency else (1, grade if grade else 99)
        entries[kanji] = (jis, readings + [r for r in EXTRA_READINGS.get(kanji, []) if r not in readings], rank)
    return entries


def page_readings(entries, kanji, kana):
    """The kanji's readings filed under the kana, by key."""
    jis, readings, _ = entries[kanji]
    return sorted(((collate(r), jis), r) for r in readings if fold(r)[0] == fold(kana))


def bound_keys(entries):
    """Each page's first and last key and reading: the widest span whose
    bounds still run in order from page to page."""
    bounds = []
    previous = None
    for page, kana, count, first, last in PAGES:
        firsts = page_readings(entries, first, kana)
        lasts = page_readings(entries, last, kana)
        if not firsts or not lasts:
            sys.exit(f'page {page}: {first} or {last} has no reading under {kana}')
        low = next((f for f in firsts if previous is None or f[0] > previous[0]), None)
        high = lasts[-1]
        if low is None or high[0] < low[0] or (first != last and high[0] == low[0]):
            sys.exit(f'page {page}: the bounds {first} and {last} do not run in reading order')
        if first == last:
            high = low
        bounds.append((low, high))
        previous = high
    return bounds


def choose(entries, bounds):
    """page index -> [(key, reading, kanji)] of its kanji between the bounds."""
    taken = {kanji for _, _, _, first, last in PAGES for kanji in (first, last)}
    room = [max(count - (1 if first == last else 2), 0) for _, _, count, first, last in PAGES]
    options = {}  # kanji -> [(page index, reading)], its first reading's first
    for kanji, (jis, readings, _) in entries.items():
        if kanji in taken:
            continue
        fits = []
        for reading in readings:
            key = (collate(reading), jis)
            for index, ((low, _), (high, _)) in enumerate(bounds):
                if fold(PAGES[index][1]) == key[0][0][0] and low < key < high and (index, reading) not in fits:
                    fits.append((index, reading))
        if fits:
            options[kanji] = fits
    held = [[] for _ in PAGES]  # kanji on each page
    placed = {}  # kanji -> (page index, reading)
    allowed = {}  # kanji -> the options it may be filed under

    def augment(kanji, seen):
        for index, reading in allowed[kanji]:
            if index in seen:
                continue
            seen.add(index)
            if len(held[index]) < room[index]:
                held[index].append(kanji)
                placed[kanji] = (index, reading)
                return True
            for other in list(held[index]):
                if augment(other, seen):
                    held[index].remove(other)
                    held[index].append(kanji)
                    placed[kanji] = (index, reading)
                    return True
        return False

    # First every kanji under its first reading (the dictionary lists the
    # common on reading first), the most frequent first; then, for pages still
    # short, kanji under their other readings.
    order = sorted(options, key=lambda k: (entries[k][2], entries[k][0]))
    needed = sum(room)
    for every in (False, True):
        for kanji in order:
            if len(placed) == needed:
                break
            if kanji in placed:
                continue
            first = entries[kanji][1][0]
            allowed[kanji] = options[kanji] if every else [o for o in options[kanji] if o[1] == first]
            if allowed[kanji]:
                augment(kanji, set())
    pages = []
    for index, (page, kana, count, first, last) in enumerate(PAGES):
        if len(held[index]) < room[index]:
            sys.exit(f'page {page}: only {len(held[index])} of {room[index]} kanji between {first} and {last}')
        rows = [(bounds[index][0][0], bounds[index][0][1], first)]
        rows += sorted(((collate(placed[k][1]), entries[k][0]), placed[k][1], k) for k in held[index])
        if first != last:
            rows.append((bounds[index][1][0], bounds[index][1][1], last))
        pages.append(rows)
    return pages


HEADER = """\
// Written by scripts/gen-name-entry-kanji.py from the readings of KANJIDIC
// (Electronic Dictionary Research and Development Group, Creative Commons
// Attribution-ShareAlike), as Debian's kanjidic package ships it. Do not edit.
"""


def write(pages):
    if sum(len(rows) for rows in pages) != TOTAL:
        sys.exit(f'{sum(len(rows) for rows in pages)} kanji, not {TOTAL}')
    table = [HEADER,
             '#pragma once\n// The kanji of the name entry\'s kanji pages 4-56, page by page in reading\n'
             '// order: the pages\' cells 1 onward.\n\n#include <cstdint>\n\n'
             f'inline constexpr int32_t kNameEntryKanjiPageCount = {len(pages)};\n'
             'inline constexpr const char* kNameEntryKanji[kNameEntryKanjiPageCount] = {\n']
    readings = [HEADER,
                '#pragma once\n// The reading each kanji of kNameEntryKanji (name_entry_kanji.h) is filed\n'
                '// under, in hiragana, one per kanji, separated by spaces.\n\n#include <cstdint>\n\n'
                'inline constexpr const char* kNameEntryKanjiReadings[] = {\n']
    for (page, *_), rows in zip(PAGES, pages):
        kanji = ''.join(k for _, _, k in rows)
        table.append(f'    "{kanji}",  // {page}\n')
        readings.append(f'    "{" ".join(r for _, r, _ in rows)}",  // {page}\n')
    table.append('};\n')
    readings.append('};\n')
    TABLE.write_text(''.join(table), encoding='utf-8')
    READINGS.write_text(''.join(readings), encoding='utf-8')


def main():
    entries = parse(sys.argv[1] if len(sys.argv) > 1 else DICTIONARY)
    pages = choose(entries, bound_keys(entries))
    seen = [k for rows in pages for _, _, k in rows]
    if len(set(seen)) != len(seen):
        sys.exit('a kanji stands on two pages')
    keys = [key for rows in pages for key, _, _ in rows]
    if keys != sorted(keys):
        sys.exit('the pages do not run in reading order')
    write(pages)


if __name__ == '__main__':
    main()
