// The form page text takes on its way into a record, chosen once per run by the
// file's encoding. The extractors are the same for both forms; what differs is
// this table:
//
//   step                        code page 932 (default)        UTF-8
//   a page line                 converted, "?" for what the    kept; broken bytes
//                               code page lacks                become U+FFFD
//   entity cleaning (CleanText) the page's few entities        none here: every
//                                                              value is decoded
//                                                              once at the end
//   "&nbsp;" in the address     removed                        a space (decoded)
//   a table value's "?"         a space (tidies the code       kept
//                               page's "?" marks)
//   every value at the end      as it is                       entities decoded,
//                                                              trimmed
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"

namespace kel {

class TextForm {
public:
    constexpr TextForm() = default;
    constexpr explicit TextForm(TextEncoding encoding) : encoding_(encoding) {}

    TextEncoding Encoding() const { return encoding_; }
    bool IsUtf8() const { return encoding_ == TextEncoding::Utf8; }

    // A page line (UTF-8 bytes) in this form.
    std::string FromPage(std::string_view utf8) const {
        return IsUtf8() ? ValidUtf8(utf8) : Utf8ToShiftJis(utf8);
    }

    // The text routines that step over characters.
    std::size_t Find(std::string_view text, std::string_view find, std::size_t from = 0) const {
        return FindText(text, find, from, encoding_);
    }
    bool Has(std::string_view text, std::string_view find) const {
        return Find(text, find) != std::string_view::npos;
    }
    std::string Replace(std::string_view text, std::string_view find, std::string_view with) const {
        return ReplaceAll(text, find, with, encoding_);
    }
    std::string Remove(std::string_view text, std::string_view find) const {
        return ReplaceAll(text, find, {}, encoding_);
    }
    std::string HalfWidth(std::string_view text) const { return ToHalfWidth(text, encoding_); }

    // The entity cleaning of a value (not trimmed). In UTF-8 only its first step,
    // the full-width space made an ASCII space, is done here.
    std::string Clean(std::string_view text) const;
    // "&nbsp;" in an address or a telephone number: removed in the code page
    // form, left for the final decoding (a space) in UTF-8.
    std::string DropNbsp(std::string_view text) const {
        return IsUtf8() ? std::string(text) : Remove(text, "&nbsp;");
    }
    // A detail-table value's "?" marks: spaces in the code page form, where they
    // stand for characters the code page lacks; kept in UTF-8.
    std::string TidyQuestionMarks(std::string_view text) const {
        return IsUtf8() ? std::string(text) : Replace(text, "?", " ");
    }
    // The last step of every value taken from a page: in UTF-8 its entities are
    // decoded once and it is trimmed; the code page form keeps it as it is.
    std::string Finish(std::string_view value) const;

private:
    TextEncoding encoding_ = TextEncoding::ShiftJis;
};

// A UTF-8 literal (a marker, a label, a separator) in both forms, converted once.
struct TextFormLiteral {
    std::string ShiftJis;
    std::string_view Utf8;
    std::string_view In(const TextForm& form) const { return form.IsUtf8() ? Utf8 : ShiftJis; }
};

}  // namespace kel

// The literal `utf8` in the text form `form`.
#define KEL_TEXT(form, utf8)                                                                       \
    ([]() -> const ::kel::TextFormLiteral& {                                                       \
        static const ::kel::TextFormLiteral kelTextFormLiteral{::kel::Utf8ToShiftJis(utf8), utf8}; \
        return kelTextFormLiteral;                                                                 \
    }()                                                                                            \
                 .In(form))
