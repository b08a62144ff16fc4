#!/usr/bin/env python3
"""Writes the sample portal's pages: listing pages for every category in a few
prefectures, new-listing search pages for a few regions, and the detail pages
they link to (the extraction fixtures as they are, and salons made from them).
One more prefecture (愛知県, region 東海) has listings and searches of several
result pages, 20 salons a page, for runs that read every result page.

    make_site.py --fixtures tests/fixtures/pages --out build/sample_site
    make_site.py --fixtures tests/fixtures/pages --out DIR --salons 42   (benchmark size)
    make_site.py --fixtures tests/fixtures/pages --out DIR --changed     (the site, weeks later)

The build runs it with the default size into <build>/sample_site. Pages link to
the portal with the @@BASE@@ and @@HTTPBASE@@ placeholders that the server fills in.
"""

import argparse
import os
import shutil

# (index in lstArea, JIS code, name, region letters of the search, region name)
PREFECTURES = [
    (0, 1, "北海道", "SD", "北海道"),
    (12, 13, "東京都", "SA", "関東"),
    (26, 27, "大阪府", "SB", "関西"),
    (39, 40, "福岡県", "SG", "九州・沖縄"),
]

# The prefecture whose listings and searches run over several result pages.
PAGED_PREFECTURE = (22, 23, "愛知県", "SC", "東海")
PAGE_SIZE = 20

# Per category of the paged prefecture: salons listed, the count the listing
# reports, and how its pages link to the next one.
#   head-link    <link rel="next"> in the head, absolute; a salon on two pages
#   anchor       only a "次へ" anchor, relative href; the count is above what the pages hold
#   anchor-loop  "次へ" anchors, relative; the last page's leads back to the first
#   rel-query    <a rel="next">, root-relative with a query written with &amp;
#   http-text    a "次の20件" anchor over plain http
#   clinic       <a rel="next"> with a query; the last page still links to a page
#                that does not exist (the count ends the reading before it)
PAGED_LISTINGS = {
    0: (45, 45, "head-link"),
    1: (30, 50, "anchor"),
    2: (25, 25, "anchor-loop"),
    3: (22, 22, "rel-query"),
    4: (28, 28, "http-text"),
    5: (23, 23, "clinic"),
}
# Salons in each paged search: the newest of the listing, over two result pages.
PAGED_SEARCH_SALONS = 22

# Real town names (so that the postal database knows them), full-width house
# numbers as the portal writes them, a building, the telephone, the town's
# reading and the nearest station.
ADDRESSES = {
    "北海道": [
        ("札幌市中央区", "南三条西", "４－１０－１", "すすきのスクエア３Ｆ", "011-252-4410", "ミナミサンジョウニシ", "地下鉄南北線すすきの駅"),
        ("札幌市北区", "北七条西", "５－７－１", "札幌北スカイビル２Ｆ", "011-746-0807", "キタシチジョウニシ", "JR札幌駅北口"),
        ("旭川市", "宮下通", "８－１９６２", "", "0166-25-1030", "ミヤシタドオリ", "JR旭川駅"),
    ],
    "東京都": [
        ("渋谷区", "神南", "１－１５－３", "神南ビル４Ｆ", "03-3464-0041", "ジンナン", "JR渋谷駅ハチ公口"),
        ("新宿区", "新宿", "３－２６－１１", "新宿中村屋ビル６Ｆ", "03-3352-0022", "シンジュク", "JR新宿駅東口"),
        ("中央区", "銀座", "４－６－１６", "銀座三越ビル９Ｆ", "03-3562-0061", "ギンザ", "東京メトロ銀座駅A7出口"),
        ("武蔵野市", "吉祥寺本町", "１－１１－５", "", "0422-21-0004", "キチジョウジホンチョウ", "JR吉祥寺駅北口"),
    ],
    "大阪府": [
        ("大阪市北区", "梅田", "１－１３－１", "大阪梅田ツインタワーズ１２Ｆ", "06-6345-0001", "ウメダ", "JR大阪駅中央口"),
        ("大阪市中央区", "心斎橋筋", "１－７－１", "心斎橋パルコ５Ｆ", "06-6241-0085", "シンサイバシスジ", "御堂筋線心斎橋駅"),
        ("大阪市天王寺区", "悲田院町", "１０－４８", "", "06-6779-0055", "ヒデンインチョウ", "JR天王寺駅"),
    ],
    "福岡県": [
        ("福岡市中央区", "天神", "２－１１－１", "天神ビル８Ｆ", "092-711-0001", "テンジン", "西鉄福岡（天神）駅"),
        ("福岡市博多区", "博多駅中央街", "１－１", "博多シティ９Ｆ", "092-431-0012", "ハカタエキチュウオウガイ", "JR博多駅博多口"),
        ("北九州市小倉北区", "浅野", "１－１－１", "", "093-511-0001", "アサノ", "JR小倉駅新幹線口"),
    ],
    "愛知県": [
        ("名古屋市中村区", "名駅", "１－１－４", "名駅セントラルビル１２Ｆ", "052-586-0001", "メイエキ", "JR名古屋駅桜通口"),
        ("名古屋市中区", "栄", "３－５－１２", "栄センタービル５Ｆ", "052-261-0001", "サカエ", "地下鉄栄駅"),
        ("名古屋市千種区", "今池", "１－８－８", "", "052-731-0001", "イマイケ", "地下鉄今池駅"),
        ("豊橋市", "駅前大通", "１－５５", "", "0532-51-0001", "エキマエオオドオリ", "JR豊橋駅東口"),
    ],
}

# Per category: listing path, salon-name stems, their readings, genre list shown
# on salon pages.
CATEGORIES = [
    ("/pre", ["ヘアサロン アトリエ・ソラ", "美容室 カノン", "ヘアメイク ルーチェ", "ヘアサロン ミント"],
     ["ヘアサロン アトリエ・ソラ", "ビヨウシツ カノン", "ヘアメイク ルーチェ", "ヘアサロン ミント"], []),
    ("/g-nail/pre", ["ネイルサロン ミモザ", "ネイル＆アイ ステラ", "ネイルルーム パール"],
     ["ネイルサロン ミモザ", "ネイルアンドアイ ステラ", "ネイルルーム パール"],
     [("g-nail", "ネイル"), ("g-matsuge", "まつげ")]),
    ("/g-eyelash/pre", ["アイラッシュサロン リリィ", "まつげエクステ ノエル", "アイサロン ブルーム"],
     ["アイラッシュサロン リリィ", "マツゲエクステ ノエル", "アイサロン ブルーム"],
     [("g-matsuge", "まつげ"), ("g-eyebrow", "眉毛")]),
    ("/relax/pre", ["リラクゼーション 癒しの森", "整体サロン ほぐし庵", "もみほぐし リーフ"],
     ["リラクゼーション イヤシノモリ", "セイタイサロン ホグシアン", "モミホグシ リーフ"],
     [("relax", "リラク"), ("g-headspa", "ヘッドスパ")]),
    ("/esthe/pre", ["エステサロン ブランシュ", "フェイシャルサロン 雫", "痩身エステ ミューズ"],
     ["エステサロン ブランシュ", "フェイシャルサロン シズク", "ソウシンエステ ミューズ"],
     [("esthe", "エステ"), ("g-waxing", "ワックス脱毛")]),
    ("/prefecture", ["さくら美容クリニック", "シエル美容皮膚科", "みなと形成クリニック"],
     ["サクラビヨウクリニック", "シエルビヨウヒフカ", "ミナトケイセイクリニック"], []),
]

HAIR, CLINIC = 0, 5

# What --changed alters, as a portal changes between two runs: 東京都's nail
# listing no longer lists its second salon and lists a new one first (numbered
# after the others), and the second hair salon of 東京都 opens at other hours.
CHANGED_NAIL_GONE = 1
CHANGED_HAIR_HOURS = (1, "平日 10:00～20:00", "平日 11:00～21:00")
SEARCH_TAILS = [
    "/CSP/bt/salonSearch/search/?serviceAreaCd={}&freeword=NEWOPEN&searchGender=ALL"
    "&sortType=popular&fromSearchCondition=true&searchConditionPanelOpenFlg=1",
    "/CSP/kr/salonSearch/search/?serviceAreaCd={}&freeword=NEWOPEN&searchGender=ALL"
    "&genreCd=GR04&genreAlias=nail",
    "/CSP/kr/salonSearch/search/?serviceAreaCd={}&freeword=NEWOPEN&searchGender=ALL"
    "&genreCd=GR05&genreAlias=nail",
    "/CSP/kr/salonSearch/search/?serviceAreaCd={}&freeword=NEWOPEN&searchGender=ALL"
    "&genreAlias=relax",
    "/CSP/kr/salonSearch/search/?serviceAreaCd={}&freeword=NEWOPEN&searchGender=ALL"
    "&genreAlias=esthe",
]
CATEGORY_TITLES = ["ヘアサロン・美容院", "ネイルサロン", "まつげサロン", "リラクサロン",
                   "エステサロン", "美容クリニック"]


class Salon:
    def __init__(self, category, pref, number, fixture=False):
        self.category = category
        self.pref = pref
        self.fixture = fixture
        _, code, pref_name, _, _ = pref
        places = ADDRESSES[pref_name]
        city, town, house, building, tel, town_kana, station = places[number % len(places)]
        stems = CATEGORIES[category][1]
        readings = CATEGORIES[category][2]
        # Beyond the few towns, further branches are numbered.
        branch, branch_kana = town, town_kana
        if number >= len(places):
            branch, branch_kana = f"{town}{number + 1}号", f"{town_kana}{number + 1}ゴウ"
        self.name = f"{stems[number % len(stems)]} {branch}店"
        self.kana = f"{readings[number % len(readings)]} {branch_kana}テン" if readings else ""
        self.access = f"{station}より徒歩{number % 9 + 1}分"
        self.region, self.locality, self.town, self.house = pref_name, city, town, house
        self.address = f"{pref_name}{city}{town}{house}"
        self.building = building
        self.tel = tel
        serial = category * 100000 + code * 1000 + number
        if category == CLINIC:
            self.code = f"c{serial:07d}"
            self.path = f"/clinic/{self.code}/"
        elif category == HAIR:
            self.code = f"slnH{serial:09d}"
            self.path = f"/{self.code}/"
        else:
            self.code = f"slnH{serial:09d}"
            self.path = f"/kr/{self.code}/"


def half_width_digits(text):
    return text.translate(str.maketrans("０１２３４５６７８９－", "0123456789-"))


def detail_page(salon, fixtures):
    """A salon's detail page: the fixture page of its kind, with its own facts."""
    if salon.category == HAIR:
        page = fixtures["hair_salon.html"]
        swaps = [
            ("slnH000123456", salon.code), ("H000123456", salon.code[3:]),
            ("ヘアサロン　リュクス 渋谷店", salon.name), ("ヘアサロン リュクス 渋谷店", salon.name),
            ("ヘアサロン リュクス シブヤテン", salon.kana),
            ("東京都渋谷区宇田川町３２－１２&nbsp;ルミナス渋谷ビル&amp;テラス５Ｆ",
             salon.address + ("&nbsp;" + salon.building if salon.building else "")),
            ('"addressRegion": "東京都"', f'"addressRegion": "{salon.region}"'),
            ('"addressLocality": "渋谷区"', f'"addressLocality": "{salon.locality}"'),
            ('"streetAddress": "宇田川町32-12"',
             f'"streetAddress": "{salon.town}{half_width_digits(salon.house)}"'),
            ("03-6415-7788", salon.tel),
            ("JR渋谷駅ハチ公口より徒歩3分", salon.access),
            ("luxe-hair.example.jp", f"{salon.code.lower()}.example.jp"),
        ]
    elif salon.category == CLINIC:
        page = fixtures["clinic.html"]
        swaps = [
            ("c0001234", salon.code),
            ("エルシア美容クリニック&amp;スキンケア 新宿院", salon.name.replace("店", "院")),
            ("エルシア美容クリニック 新宿院", salon.name.replace("店", "院")),
            ("エルシアビヨウクリニック シンジュクイン", salon.kana[:-2] + "イン"),
            ("東京都新宿区西新宿１－１９－５ 新宿スクエアビル７Ｆ",
             salon.address + (" " + salon.building if salon.building else "")),
            ("03-5321-7788", salon.tel),
            ("JR新宿駅西口より徒歩5分", salon.access),
        ]
    else:
        page = fixtures["salon_nail.html"]
        genres = "".join(
            f'      <li class="fl"><a href="@@BASE@@/kr/{path}/">{label}</a></li>\n'
            for path, label in CATEGORIES[salon.category][3])
        start = page.index('    <ul class="cFix">\n') + len('    <ul class="cFix">\n')
        end = page.index("    </ul>", start)
        page = page[:start] + genres + page[end:]
        swaps = [
            ("slnH000234567", salon.code),
            ("ネイルサロン ルミエール 表参道", salon.name),
            ("ネイルサロン ルミエール オモテサンドウ", salon.kana),
            ("東京都港区南青山３－１４－８&nbsp;青山Ｋ&amp;Ｔビル２Ｆ",
             salon.address + ("&nbsp;" + salon.building if salon.building else "")),
            ("東京メトロ表参道駅A4出口より徒歩2分", salon.access),
            ("lumiere-nail.example.jp", f"{salon.code.lower()}.example.jp"),
        ]
    for old, new in swaps:
        page = page.replace(old, new)
    return page


def tel_page(salon, fixtures):
    page = fixtures["salon_nail_tel.html"]
    for old, new in [("slnH000234567", salon.code), ("ネイルサロン ルミエール 表参道", salon.name),
                     ("03-6433-5521", salon.tel)]:
        page = page.replace(old, new)
    return page


def page_head(title, css, extra=""):
    return f"""<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<link rel="stylesheet" href="{css}">
{extra}<script src="/js/jquery-3.7.1.min.js"></script>
</head>
"""


# Where a listing's pages say which page they are and link to the next one.
class Pager:
    def __init__(self, number=1, pages=1, head="", links=""):
        self.number, self.pages = number, pages
        self.head = head    # lines for the page's <head>
        self.links = links  # anchors of the pager below the list

    def block(self):
        return f'  <div class="pager"><span>{self.number}</span>{self.links}</div>\n'


SINGLE_PAGE = Pager()


def hair_listing(pref, salons, reported, pager=SINGLE_PAGE):
    _, code, pref_name, _, _ = pref
    items = []
    for i, salon in enumerate(salons):
        # Older listing pages still link some salons over plain http.
        base = "@@HTTPBASE@@" if i % 3 == 1 else "@@BASE@@"
        items.append(f"""<li class="searchListCassette">
<div class="slnCassetteHeader">
<h3 class="slnName"><a href="{base}{salon.path}?vos=cpc{code:02d}{i:03d}">{salon.name}</a></h3>
<p class="slnCassetteAccess">{salon.locality}{salon.town}</p>
</div>
<p class="slnCassetteCatch">似合わせカットと透明感カラーが得意なサロンです</p>
</li>""")
    return page_head(f"{pref_name}のヘアサロン・美容院一覧｜ヘアサロン検索", "/css/list.css?v=20240401",
                     pager.head) + f"""<body class="slnList">
<div id="header"><a href="@@BASE@@/" class="logo"><img src="/img/common/logo.png" alt="ヘアサロン検索"></a></div>
<div id="mainContents">
  <div class="breadcrumb"><a href="@@BASE@@/">ヘアサロン</a> &gt; <span>{pref_name}</span></div>
  <h1 class="listTitle">{pref_name}のヘアサロン・美容院</h1>
  <div class="resultHeader cFix">
    <p><span class="numberOfResult">{reported}</span>件</p>
    <p class="resultPage">{pager.number}/{max(1, (reported + 19) // 20)}ページ</p>
  </div>
  <ul class="slnCassetteList">
{chr(10).join(items)}
  </ul>

{pager.block()}</div>
<div id="footer"><p class="copyright">&copy; Salon Portal</p></div>
</body>
</html>
"""


def salon_listing(category, pref, salons, reported, pager=SINGLE_PAGE):
    _, code, pref_name, _, _ = pref
    title = CATEGORY_TITLES[category]
    path = CATEGORIES[category][0]
    items = []
    for i, salon in enumerate(salons):
        base = "@@HTTPBASE@@" if i % 3 == 2 else "@@BASE@@"
        items.append(f"""<div class="slcCassette">
<h3 class="slcHead"><a href="{base}{salon.path}">{salon.name}</a></h3>
<p class="slcAccess">{salon.locality}{salon.town}</p>
</div>""")
    return page_head(f"{pref_name}の{title}一覧｜ネイル・まつげサロン検索", "/kr/css/list.css?v=20240401",
                     pager.head) + f"""<body class="krList">
<div id="mainContents">
  <div class="breadcrumb"><a href="@@BASE@@/kr/">{title}</a> &gt; <span>{pref_name}</span></div>
  <h1 class="listTitle">{pref_name}の{title}</h1>
  <select class="sortSelect" name="sort">
<option value="recommend" selected>おすすめ順（<span class="numberOfResult">{reported}</span>件）</option>
</select>
<div class="slcList">
{chr(10).join(items)}
</div>

{pager.block()}</div>
<div id="footer"><p class="copyright">&copy; Salon Portal</p></div>
</body>
</html>
"""


def clinic_listing(pref, salons, reported, pager=SINGLE_PAGE):
    _, code, pref_name, _, _ = pref
    items = []
    for salon in salons:
        items.append(f"""<li class="clinic">
<div class="clinic__head"><p class="clinic__name"><a href="{salon.path}?from=prefecture{code:02d}">{salon.name.replace("店", "院")}</a></p></div>
<p class="clinic__address">{salon.address}</p>
</li>""")
    return page_head(f"{pref_name}の美容クリニック一覧｜美容クリニック検索", "/clinic/_nuxt/app.3f9a2c.css",
                     pager.head) + f"""<body>
<div id="__nuxt"><div class="l-default">
<h1 class="c-heading">{pref_name}の美容クリニック</h1>
<h2 class="c-search-result-heading"><span class="c-search-result-heading__count">{reported}</span>件の美容クリニック</h2>
<ul class="clinic-list">
{chr(10).join(items)}
</ul>
{pager.block()}</div></div>
</body>
</html>
"""


def hair_search(pref, salons, reported, pager=SINGLE_PAGE):
    _, _, _, letters, region = pref
    links = []
    for salon in salons:
        # A salon is linked through its page and its blog, coupon and review pages.
        links.append(f"""<div class="searchResult">
<h3 class="slnName"><a href="@@BASE@@{salon.path}">{salon.name}</a></h3>
<a href="@@BASE@@{salon.path}blog/">ブログ</a> <a href="@@BASE@@{salon.path}coupon/?cid=new">クーポン</a>
<a href="@@BASE@@{salon.path}review/">口コミ</a>
</div>""")
    return page_head(f"{region}エリアの新規掲載サロン｜ヘアサロン検索", "/css/search.css?v=20240401",
                     pager.head) + f"""<body class="salonSearch">
<div id="mainContents">
  <h1>「NEWOPEN」の検索結果（{region}エリア）</h1>
  <p><span class="numberOfResult">{reported}</span>件</p>
<script>var searchCondition = {{ serviceAreaCd: "{letters}", freeword: "NEWOPEN" }};
</script><div id="conditionPriceContainer" class="searchResultList">
{chr(10).join(links)}
</div>
<script>
$(function() {{ $('.searchResult').on('click', function() {{ return true; }}); }});
</script>
  <p class="recommend"><a href="@@BASE@@/slnH999999999/">おすすめサロン</a></p>
{pager.block()}</div>
</body>
</html>
"""


def salon_search(category, pref, salons, reported, pager=SINGLE_PAGE):
    _, _, _, letters, region = pref
    items = []
    for i, salon in enumerate(salons):
        base = "@@HTTPBASE@@" if i % 2 == 1 else "@@BASE@@"
        items.append(f"""<div class="slcCassette">
<h3 class="slcHead">
<a href="{base}{salon.path}?cid=newopen">{salon.name}</a>
</h3>
<p class="slcAccess">{salon.locality}{salon.town}</p>
</div>""")
    return page_head(f"{region}エリアの新規掲載{CATEGORY_TITLES[category]}｜ネイル・まつげサロン検索",
                     "/kr/css/search.css?v=20240401", pager.head) + f"""<body class="krSearch">
<div id="mainContents">
  <h1>「NEWOPEN」の検索結果（{region}エリア）</h1>
  <p><span class="numberOfResult">{reported}</span>件</p>
{chr(10).join(items)}
{pager.block()}</div>
</body>
</html>
"""


def paged_listing_target(base, form, number):
    """The request target of a paged listing's page `number` (1 is the listing itself)."""
    if number == 1:
        return base
    if form == "rel-query":
        return f"{base}?pn={number}&sort=new"
    if form == "clinic":
        return f"{base}?page={number}"
    return f"{base}PN{number}.html"


def paged_listing_pager(base, form, number, pages):
    head, links = "", ""
    if number > 1:
        links += f'<a href="@@BASE@@{paged_listing_target(base, form, number - 1).replace("&", "&amp;")}">前へ</a>'
    following = number + 1
    if form == "head-link" and number < pages:
        head = f'<link rel="next" href="@@BASE@@{paged_listing_target(base, form, following)}">\n'
    elif form in ("anchor", "anchor-loop") and number < pages:
        links += f'<a href="PN{following}.html">次へ</a>'
    elif form == "anchor-loop":
        links += '<a href="./">次へ</a>'  # back to the first page
    elif form == "rel-query" and number < pages:
        links += f'<a rel="next" href="{base}?pn={following}&amp;sort=new">次のページ</a>'
    elif form == "http-text" and number < pages:
        links += f'<a href="@@HTTPBASE@@{base}PN{following}.html">次の20件</a>'
    elif form == "clinic":
        links += f'<a class="c-pager__next" rel="next" href="{base}?page={following}">次へ</a>'
    return Pager(number, pages, head, links)


def write_paged_prefecture(out, fixtures, routes):
    """The listings and searches of PAGED_PREFECTURE, PAGE_SIZE salons a page."""
    pref = PAGED_PREFECTURE
    details = 0
    for category in range(6):
        count, reported, form = PAGED_LISTINGS[category]
        salons = [Salon(category, pref, n) for n in range(count)]
        for salon in salons:
            details += 1
            write(out, salon.path, detail_page(salon, fixtures))
            if category not in (HAIR, CLINIC):
                write(out, salon.path + "tel/", tel_page(salon, fixtures))
        # With the head link, each page after the first starts with the salon
        # that ended the page before (it moved while the list was read).
        starts = list(range(0, count, PAGE_SIZE))
        if form == "head-link":
            starts = [0] + list(range(PAGE_SIZE - 1, count - 1, PAGE_SIZE - 1))
        pages = len(starts)
        base = f"{CATEGORIES[category][0]}{pref[1]:02d}/"
        for number, start in enumerate(starts, 1):
            chunk = salons[start:start + PAGE_SIZE]
            pager = paged_listing_pager(base, form, number, pages)
            if category == HAIR:
                page = hair_listing(pref, chunk, reported, pager)
            elif category == CLINIC:
                page = clinic_listing(pref, chunk, reported, pager)
            else:
                page = salon_listing(category, pref, chunk, reported, pager)
            target = paged_listing_target(base, form, number)
            if "?" in target:
                file = f"paged/{base.strip('/').replace('/', '-')}-{number}.html"
                write(out, file, page)
                routes.append(f"{target}\t{file}")
            else:
                write(out, target, page)

        if category == CLINIC:
            continue
        new = salons[-PAGED_SEARCH_SALONS:]
        first = SEARCH_TAILS[category].format(pref[3])
        search_pages = [new[:PAGE_SIZE], new[PAGE_SIZE:]]
        for number, chunk in enumerate(search_pages, 1):
            target = first if number == 1 else f"{first}&pn={number}"
            following = f"{first}&pn={number + 1}".replace("&", "&amp;")
            pager = Pager(number, len(search_pages))
            if number < len(search_pages):
                if category == HAIR:
                    pager.head = f'<link rel="next" href="@@BASE@@{following}">\n'
                else:  # the query alone, relative to the search page
                    pager.links = f'<a href="?{following.split("?", 1)[1]}">次へ</a>'
            page = hair_search(pref, chunk, len(new), pager) if category == HAIR else \
                salon_search(category, pref, chunk, len(new), pager)
            file = f"search/{pref[3]}-{category}-{number}.html"
            write(out, file, page)
            routes.append(f"{target}\t{file}")
    return details


def write(out, relative, text):
    path = os.path.join(out, relative.lstrip("/"))
    if path.endswith("/"):
        path += "index.html"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fixtures", required=True, help="folder of the detail-page fixtures")
    parser.add_argument("--out", required=True, help="folder to write (replaced)")
    parser.add_argument("--salons", type=int, default=0,
                        help="salons per listing page (default: 2 or 3, the committed site)")
    parser.add_argument("--changed", action="store_true",
                        help="the site as it has changed since (see CHANGED_* above)")
    args = parser.parse_args()

    fixtures = {}
    for name in ["hair_salon.html", "salon_nail.html", "salon_nail_tel.html", "clinic.html"]:
        with open(os.path.join(args.fixtures, name), encoding="utf-8") as f:
            fixtures[name] = f.read()

    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out)
    routes = ["# Search pages: request target <TAB> file (written by make_site.py)"]
    details = 0
    for pref in PREFECTURES:
        tokyo = pref[2] == "東京都"
        for category in range(6):
            count = args.salons or (3 if tokyo and category in (HAIR, 1, CLINIC) else 2)
            salons = [Salon(category, pref, n) for n in range(count)]
            if tokyo and not args.salons:
                # The extraction fixtures themselves head the Tokyo listings.
                fixture = {HAIR: ("/slnH000123456/", "hair_salon.html"),
                           1: ("/kr/slnH000234567/", "salon_nail.html"),
                           CLINIC: ("/clinic/c0001234/", "clinic.html")}.get(category)
                if fixture:
                    salons[0].path, salons[0].fixture = fixture[0], fixture[1]
                    salons[0].name = {HAIR: "ヘアサロン リュクス 渋谷店",
                                      1: "ネイルサロン ルミエール 表参道",
                                      CLINIC: "エルシア美容クリニック 新宿院"}[category]
            if tokyo and args.changed and category == 1:
                # The new salon is listed first, as the newest; the search's
                # salons then keep their places and so the scheme of their links.
                salons = [Salon(category, pref, count)] + [
                    s for n, s in enumerate(salons) if n != CHANGED_NAIL_GONE]
            for n, salon in enumerate(salons):
                details += 1
                page = fixtures[salon.fixture] if salon.fixture else detail_page(salon, fixtures)
                if tokyo and args.changed and category == HAIR and n == CHANGED_HAIR_HOURS[0]:
                    page = page.replace(*CHANGED_HAIR_HOURS[1:])
                write(args.out, salon.path, page)
                if category not in (HAIR, CLINIC):
                    write(args.out, salon.path + "tel/",
                          fixtures["salon_nail_tel.html"] if salon.fixture else tel_page(salon, fixtures))
            reported = 20 * count + 7 if category != CLINIC else count + 4
            path = f"{CATEGORIES[category][0]}{pref[1]:02d}/"
            if category == HAIR:
                write(args.out, path, hair_listing(pref, salons, reported))
            elif category == CLINIC:
                write(args.out, path, clinic_listing(pref, salons, reported))
            else:
                write(args.out, path, salon_listing(category, pref, salons, reported))

            if category == CLINIC:
                continue  # clinics are not searched
            # The newest salons of the region are the last ones of its listing.
            new = salons[-2:] if not args.salons else salons
            target = SEARCH_TAILS[category].format(pref[3])
            file = f"search/{pref[3]}-{category}.html"
            page = hair_search(pref, new, len(new)) if category == HAIR else \
                salon_search(category, pref, new, len(new))
            write(args.out, file, page)
            routes.append(f"{target}\t{file}")
    details += write_paged_prefecture(args.out, fixtures, routes)
    write(args.out, "routes.tsv", "\n".join(routes) + "\n")
    print(f"make_site: {details} detail pages in {args.out}")


if __name__ == "__main__":
    main()
