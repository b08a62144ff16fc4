/*
 * Splits entity decoding by form: Clean does it early for the code page, Finish late for UTF-8.
 */
#include "common/text_form.h"

#include "common/html_entities.h"

namespace kel {

std::string TextForm::Clean(std::string_view text) const {
    return IsUtf8() ? Replace(text, "\u3000", " ") : CleanText(text);
}

std::string TextForm::Finish(std::string_view value) const {
    return IsUtf8() ? Trim(DecodeEntities(value)) : std::string(value);
}

}  // namespace kel
