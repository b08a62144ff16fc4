// One salon: the 23 values behind one line of the output file, in the run's
// text form (CP932 by default, or UTF-8).
#pragma once

#include <string>
#include <vector>

namespace kel {

enum SalonField : int {
    sfShopCode = 0,      // 店舗コード
    sfName = 1,          // 店舗名
    sfKana = 2,          // 店舗名カナ
    sfCatchCopy = 3,     // 紹介文
    sfConditions = 4,    // 条件等
    sfCategory = 5,      // 分類
    sfTelephone = 6,     // 電話番号
    sfPostalCode = 7,    // 郵便番号
    sfAddress = 8,       // 住所
    sfAccess = 9,        // アクセス・道案内
    sfHours = 10,        // 営業時間
    sfClosingDays = 11,  // 定休日
    sfPayment = 12,      // 支払い方法
    sfHomePage = 13,     // お店のホームページ
    sfCutPrice = 14,     // カット価格
    sfSeats = 15,        // 設備／席数
    sfStaff = 16,        // スタッフ数
    sfParking = 17,      // 駐車場
    sfParticulars = 18,  // こだわり条件
    sfRemarks = 19,      // 備考
    sfRating = 20,       // サロン平均点
    sfReviews = 21,      // 口コミ数
    sfPageUrl = 22,      // ページURL
};
inline constexpr int SalonFieldCount = 23;

struct SalonRecord {
    std::vector<std::string> Values = std::vector<std::string>(SalonFieldCount);
    // In the UTF-8 form, the address as the code page form holds it (CP932): the
    // postal lookup takes it, so both forms look up the same key.
    std::string PostalAddress;
    std::string& operator[](int field) { return Values[field]; }
    const std::string& operator[](int field) const { return Values[field]; }
};

}  // namespace kel
