#!/usr/bin/env python3
"""The extraction a user would otherwise write: BeautifulSoup over lxml, reading the
same fields from the same saved detail pages as `kelmora-cli --extract`, and
writing the same kind of CP932 CSV. Used by bench/run as the peer of our
extractors; prints the CPU seconds spent on the pages (imports excluded).

    peer_extract.py LIST OUT.csv

LIST has the lines `kelmora-cli --extract --pages` reads:
FILE<TAB>URL[<TAB>TELFILE][<TAB>CATEGORY] (hair, salon and clinic pages mixed).
"""

import csv
import os
import sys
import time

from bs4 import BeautifulSoup


def text_of(node):
    return " ".join(node.get_text(" ", strip=True).split()) if node else ""


def first(soup, *selectors):
    for selector in selectors:
        node = soup.select_one(selector)
        if node:
            return text_of(node)
    return ""


# Detail-table labels and the CSV column they fill.
COLUMNS = {
    "その他": 4, "電話番号": 6, "住所": 8, "アクセス・道案内": 9, "アクセス": 9,
    "営業時間": 10, "診療時間": 10, "定休日": 11, "休診日": 11, "支払い方法": 12,
    "お店のホームページ": 13, "ホームページ": 13, "カット価格": 14, "設備": 15, "席数": 15,
    "スタッフ数": 16, "駐車場": 17, "こだわり条件": 18, "備考": 19,
}


def extract(page, url, tel_page):
    with open(page, "rb") as f:
        soup = BeautifulSoup(f.read(), "lxml")
    record = [""] * 23
    record[22] = url
    pieces = [p for p in url.split("/") if p]
    record[0] = pieces[-1] if pieces else ""
    record[1] = first(soup, ".detailTitle", ".clinic-header__name")
    record[2] = first(soup, ".detailTitleKana", ".clinic-overview__clinic-kana")
    record[3] = first(soup, ".shopCatchCopy", ".clinic-overview__catchphrase")
    record[4] = "、".join(text_of(tag) for tag in soup.select(".featureTag"))
    record[5] = "、".join(text_of(li) for li in soup.select(".genreWrap li"))
    for row in soup.select("table.slnDataTbl tr, table.table tr, table.noticeTbl tr"):
        label, value = row.find("th"), row.find("td")
        column = COLUMNS.get(text_of(label))
        if column is not None and value is not None:
            record[column] = text_of(value)
    record[20] = first(soup, ".rating-score")
    record[21] = first(soup, ".rating-count").strip("（）")
    if tel_page:
        with open(tel_page, "rb") as f:
            tel = BeautifulSoup(f.read(), "lxml")
        record[6] = first(tel, ".telTbl td")
    return record


def main():
    listing, out = sys.argv[1], sys.argv[2]
    folder = os.path.dirname(listing)
    pages = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\r\n").split("\t")
            if len(fields) < 2 or line.startswith("#"):
                continue
            tel = fields[2] if len(fields) > 2 and not fields[2].isdigit() else ""
            pages.append((os.path.join(folder, fields[0]), fields[1],
                          os.path.join(folder, tel) if tel else ""))
    start = time.process_time()
    with open(out, "w", encoding="cp932", errors="replace", newline="") as f:
        writer = csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator="\r\n")
        for page, url, tel in pages:
            writer.writerow(extract(page, url, tel))
    print(f"{time.process_time() - start:.6f} {len(pages)}")


if __name__ == "__main__":
    main()
