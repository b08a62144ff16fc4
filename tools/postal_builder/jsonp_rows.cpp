/*
 * Parses the JSONP text by recursive descent in one pass, with no separate token step. Document
 * reads the callback name and the brackets around the data, Array walks both the outer list and
 * each row, and String decodes the values through Escape and Utf8Sequence. They all share pos_,
 * the offset of the next unread byte, and each leaves it just after what it consumed. Fail puts
 * that offset in its message, so a method must stop on the offending byte before calling it.
 */
#include "jsonp_rows.h"

#include <cstdint>

namespace kel {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::vector<JsonpRow> Document() {
        // A UTF-8 byte order mark is stepped over, since it would otherwise be taken for a missing
        // callback name.
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
        SkipSpace();
        const std::size_t nameStart = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        if (pos_ == nameStart) Fail("コールバック名がありません");
        SkipSpace();
        Expect('(');
        std::vector<JsonpRow> rows;
        // Array returns only after the closing bracket, so rows is complete here; an error on the
        // way throws and no partial result gets out.
        Array([&] { rows.push_back(Row()); });
        SkipSpace();
        Expect(')');
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ';') ++pos_;
        SkipSpace();
        // The semicolon is optional, but after it only white space may follow.
        if (pos_ != text_.size()) Fail("末尾に余分なデータがあります");
        return rows;
    }

private:
    // Dots are allowed so that a callback such as "a.b" passes; the first character gets no
    // stricter check than the others.
    static bool IsNameChar(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$' || c == '.';
    }

    // The offset counts bytes from zero and includes a byte order mark.
    [[noreturn]] void Fail(const std::string& what) const {
        throw JsonpError(std::to_string(pos_) + " バイト目: " + what);
    }

    void SkipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n')) {
            ++pos_;
        }
    }

    // The end of the text fails the same way as a wrong character, so callers need no length check
    // of their own.
    void Expect(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c)
            Fail(std::string("「") + c + "」がありません");
        ++pos_;
    }

    // "[" element ("," element)* "]" or "[]", calling `element` at each element.
    template <typename Element>
    void Array(Element element) {
        // The white space is skipped here so that element starts on its first byte; String relies
        // on this, as it skips none itself.
        SkipSpace();
        Expect('[');
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return;
        }
        for (;;) {
            element();
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                SkipSpace();
                // The next turn calls element at once, so a trailing comma as in ["a",] fails
                // there: the closing bracket does not start a string.
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return;
            }
            Fail("「,」か「]」がありません");
        }
    }

    // An empty row "[]" is accepted and gives a row with no strings; the number of columns is not
    // checked here.
    JsonpRow Row() {
        JsonpRow row;
        Array([&] { row.push_back(String()); });
        return row;
    }

    std::string String() {
        if (pos_ >= text_.size() || text_[pos_] != '"') Fail("文字列がありません");
        ++pos_;
        std::string out;
        for (;;) {
            if (pos_ >= text_.size()) Fail("文字列が閉じていません");
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            // Raw tabs and line breaks are refused inside a string; they have to be written as
            // escapes.
            if (c < 0x20) Fail("文字列の中に制御文字があります");
            if (c == '\\') {
                Escape(out);
            } else if (c < 0x80) {
                out += static_cast<char>(c);
                ++pos_;
            } else {
                Utf8Sequence(out);
            }
        }
    }

    // Starts on the backslash and ends after the whole escape, which is twelve bytes for a
    // surrogate pair.
    void Escape(std::string& out) {
        ++pos_;  // the backslash
        if (pos_ >= text_.size()) Fail("エスケープが途中で終わっています");
        const char c = text_[pos_++];
        switch (c) {
            case '"':
                out += '"';
                return;
            case '\\':
                out += '\\';
                return;
            case '/':
                out += '/';
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            case 'u':
                break;
            default:
                // Steps back so that the reported offset is that of the bad letter.
                --pos_;
                Fail("不正なエスケープです");
        }
        std::uint32_t code = Hex4();
        // A low surrogate is valid only after a high one, and that case is consumed below.
        if (code >= 0xDC00 && code <= 0xDFFF) Fail("対になっていないサロゲートです");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!text_.substr(pos_).starts_with("\\u")) Fail("対になっていないサロゲートです");
            pos_ += 2;
            const std::uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("対になっていないサロゲートです");
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, code);
    }

    std::uint32_t Hex4() {
        // Checking all four places at once lets the loop read without further bounds tests.
        if (pos_ + 4 > text_.size()) Fail("\\u の後に16進数4桁がありません");
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_];
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                Fail("\\u の後に16進数4桁がありません");
            }
            // Each digit shifts the earlier ones up by four bits, so "3042" ends as 0x3042.
            value = value * 16 + static_cast<std::uint32_t>(digit);
            ++pos_;
        }
        return value;
    }

    // Picks the shortest form by range; U+3042 becomes the bytes E3 81 82. Escape has already
    // joined or refused surrogates, so none arrives here.
    static void AppendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Copies one raw UTF-8 character, rejecting malformed, overlong and surrogate forms.
    void Utf8Sequence(std::string& out) {
        const auto lead = static_cast<unsigned char>(text_[pos_]);
        int length;
        std::uint32_t code;
        // C0 and C1 could only begin overlong two-byte forms and F5 upwards would pass U+10FFFF,
        // so the lead ranges leave them out. That is why the overlong test below needs no case for
        // length 2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07;
        } else {
            Fail("UTF-8 として正しくないバイトがあります");
        }
        if (pos_ + length > text_.size()) Fail("UTF-8 として正しくないバイトがあります");
        for (int i = 1; i < length; ++i) {
            const auto c = static_cast<unsigned char>(text_[pos_ + i]);
            // pos_ stays on the lead byte during the loop, so an error names the start of the
            // character.
            if ((c & 0xC0) != 0x80) Fail("UTF-8 として正しくないバイトがあります");
            code = (code << 6) | (c & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and is refused as a longer spelling of a short code.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            Fail("UTF-8 として正しくないバイトがあります");
        }
        // The code served only for the checks; the original bytes are copied as they stand.
        out.append(text_.substr(pos_, length));
        pos_ += length;
    }

    // Only a view, so the text must outlive the parser.
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// The rows own their strings, so the text may go away once this returns.
std::vector<JsonpRow> ParseJsonpRows(std::string_view text) { return Parser(text).Document(); }

}  // namespace kel
