// Regular expressions over CP932 or UTF-8 text: compiled once (with JIT), matched
// without regard to letter case, lazy groups, and the whole matched text as the
// result. A match never starts or ends inside a multi-byte character.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace kel {

class Pattern {
public:
    // `utf8Pattern` is the expression as UTF-8 text (PCRE2 syntax).
    explicit Pattern(std::string_view utf8Pattern);
    ~Pattern();
    Pattern(Pattern&&) noexcept;
    Pattern& operator=(Pattern&&) noexcept;

    // The whole text of the first match in `text` (CP932 unless told), or nothing.
    std::optional<std::string> FindFirst(std::string_view text,
                                         TextEncoding encoding = TextEncoding::ShiftJis) const;
    // The whole text of every non-overlapping match, in order.
    std::vector<std::string> FindAll(std::string_view text,
                                     TextEncoding encoding = TextEncoding::ShiftJis) const;
    // Hands each match to `onMatch`, in order, while it returns true.
    void ForEach(std::string_view text, const std::function<bool(std::string)>& onMatch) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kel
