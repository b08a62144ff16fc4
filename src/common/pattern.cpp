#define PCRE2_CODE_UNIT_WIDTH 8
#include "common/pattern.h"

#include <pcre2.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "common/cp932.h"
#include "common/text.h"

namespace kel {
namespace {

// Bounds on one search, so that a pathological page line cannot hang a run; a
// search that reaches one of them counts as finding nothing.
constexpr std::uint32_t kMatchLimit = 50'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

// A match context and its JIT stack, for one search at a time.
class MatchResources {
public:
    MatchResources()
        : context_(pcre2_match_context_create(nullptr)),
          jitStack_(pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr)) {
        if (!context_) throw std::bad_alloc();
        pcre2_set_match_limit(context_, kMatchLimit);
        pcre2_set_depth_limit(context_, kDepthLimit);
        pcre2_set_heap_limit(context_, kHeapLimitKiB);
        if (jitStack_) pcre2_jit_stack_assign(context_, nullptr, jitStack_);
    }
    ~MatchResources() {
        pcre2_match_context_free(context_);
        pcre2_jit_stack_free(jitStack_);
    }
    MatchResources(const MatchResources&) = delete;
    MatchResources& operator=(const MatchResources&) = delete;

    pcre2_match_context* context() const { return context_; }

private:
    pcre2_match_context* context_;
    pcre2_jit_stack* jitStack_;
};

// A set lent to one search: the one kept from the last search when it is free,
// else a new one; afterwards it is kept for the next search (a set that finds
// the place taken is freed). One thread searching at a time, as in a run, never
// makes a second set. (Sets owned by thread_local objects would be freed at a
// thread's end after their storage under Windows' emulation of thread-local
// storage, which crashed the program.)
class LentResources {
public:
    LentResources() : resources_(Kept().exchange(nullptr)) {
        if (!resources_) resources_ = std::make_unique<MatchResources>();
    }
    ~LentResources() {
        const std::unique_ptr<MatchResources> displaced(Kept().exchange(resources_.release()));
    }
    LentResources(const LentResources&) = delete;
    LentResources& operator=(const LentResources&) = delete;

    pcre2_match_context* context() const { return resources_->context(); }

private:
    static std::atomic<MatchResources*>& Kept() {
        static std::atomic<MatchResources*> kept{nullptr};
        return kept;
    }
    std::unique_ptr<MatchResources> resources_;
};

// Walks CP932 text and its UTF-8 form side by side, to turn a UTF-8 offset of a
// match back into the offset of the same character in the CP932 text.
class OffsetMap {
public:
    explicit OffsetMap(std::string_view shiftJisText)
        : tables_(cp932::GetTables()), text_(shiftJisText) {}

    std::size_t ToShiftJis(std::size_t utf8Offset) {
        if (utf8Offset < utf8_) utf8_ = cp932_ = 0;  // a match before the last one
        while (utf8_ < utf8Offset && cp932_ < text_.size()) {
            const cp932::Char c = cp932::DecodeAt(tables_, text_, cp932_);
            utf8_ += cp932::Utf8Length(c.codePoint);
            cp932_ += c.length;
        }
        return cp932_;
    }

private:
    const cp932::Tables& tables_;
    std::string_view text_;
    std::size_t cp932_ = 0;
    std::size_t utf8_ = 0;
};

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

struct Pattern::Impl {
    std::unique_ptr<pcre2_code, CodeDeleter> code;

    // Calls onMatch with the CP932 text of each match, in order, while it returns true.
    template <typename OnMatch>
    void ForEachMatch(std::string_view text, OnMatch onMatch,
                      TextEncoding encoding = TextEncoding::ShiftJis) const {
        if (encoding == TextEncoding::Utf8) {
            ForEachUtf8Match(text, [&](std::size_t begin, std::size_t end) {
                return onMatch(std::string(text.substr(begin, end - begin)));
            });
            return;
        }
        // Matching runs on the UTF-8 form, where a match cannot begin or end inside a
        // character; each match is handed back as the original CP932 bytes.
        OffsetMap map(text);
        ForEachUtf8Match(ShiftJisToUtf8(text), [&](std::size_t begin, std::size_t end) {
            const std::size_t cpBegin = map.ToShiftJis(begin);
            const std::size_t cpEnd = map.ToShiftJis(end);
            return onMatch(std::string(text.substr(cpBegin, cpEnd - cpBegin)));
        });
    }

    // Calls onMatch with the byte range of each match in UTF-8 `utf8`, in order,
    // while it returns true.
    template <typename OnMatch>
    void ForEachUtf8Match(std::string_view utf8, OnMatch onMatch) const {
        const std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
            pcre2_match_data_create_from_pattern(code.get(), nullptr));
        if (!data) throw std::bad_alloc();
        const LentResources resources;
        pcre2_match_context* context = resources.context();
        std::size_t start = 0;
        while (start <= utf8.size()) {
            const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(utf8.data()),
                                       utf8.size(), start, 0, data.get(), context);
            if (rc < 0) return;  // no further match, or a limit was reached
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
            const std::size_t begin = ovector[0];
            const std::size_t end = ovector[1];
            if (!onMatch(begin, end)) return;
            start = end;
            if (end == begin) {
                // An empty match: go on after the next character.
                if (start == utf8.size()) return;
                ++start;
                while (start < utf8.size() &&
                       (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80)
                    ++start;
            }
        }
    }
};

Pattern::Pattern(std::string_view utf8Pattern) : impl_(std::make_unique<Impl>()) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    impl_->code.reset(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(utf8Pattern.data()), utf8Pattern.size(),
        PCRE2_UTF | PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C, &error,
        &errorOffset, nullptr));
    if (!impl_->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument("bad pattern at offset " + std::to_string(errorOffset) + ": " +
                                    reinterpret_cast<const char*>(message));
    }
    // Without JIT support the interpreter runs the same pattern, only slower.
    pcre2_jit_compile(impl_->code.get(), PCRE2_JIT_COMPLETE);
}

Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

std::optional<std::string> Pattern::FindFirst(std::string_view text, TextEncoding encoding) const {
    std::optional<std::string> first;
    impl_->ForEachMatch(
        text,
        [&](std::string match) {
            first = std::move(match);
            return false;
        },
        encoding);
    return first;
}

void Pattern::ForEach(std::string_view text,
                      const std::function<bool(std::string)>& onMatch) const {
    impl_->ForEachMatch(text, onMatch);
}

std::vector<std::string> Pattern::FindAll(std::string_view text, TextEncoding encoding) const {
    std::vector<std::string> all;
    impl_->ForEachMatch(
        text,
        [&](std::string match) {
            all.push_back(std::move(match));
            return true;
        },
        encoding);
    return all;
}

}  // namespace kel
