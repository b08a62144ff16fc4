// How a fetched page ended, from the Page its source returned, and the one rule
// that decides from an extraction's page endings whether its record is written.
#include "extract/extraction.h"

#include <gtest/gtest.h>

#include <optional>

namespace kel {
namespace {

Page Ended(DownloadFailure failure, long status = 0) {
    Page page;
    page.Download.Responded = status != 0;
    page.Download.Failure = failure;
    page.Download.HttpStatus = status;
    return page;
}

TEST(Extraction, APagesEndingFollowsItsFailure) {
    using F = DownloadFailure;
    using E = PageEnding;
    const struct {
        Page page;
        E ending;
    } cases[] = {
        {Ended(F::None, 200), E::Read},
        {Ended(F::HttpStatus, 404), E::LastingError},
        {Ended(F::HttpStatus, 403), E::LastingError},
        {Ended(F::TooLarge, 200), E::LastingError},
        {Ended(F::HttpStatus, 503), E::TransientError},
        {Ended(F::HttpStatus, 429), E::TransientError},
        {Ended(F::NoResponse), E::NoResponse},
        {Ended(F::Refused), E::NoResponse},
        {Ended(F::Timeout, 200), E::NoResponse},  // a transfer that stalled
        {Ended(F::Stopped), E::Stopped},
        {Ended(F::Stopped, 200), E::Stopped},  // its loading cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndingOf(c.page), c.ending)
            << static_cast<int>(c.page.Download.Failure) << " " << c.page.Download.HttpStatus;
}

TEST(Extraction, OneRuleDecidesWhetherTheRecordIsWritten) {
    using E = PageEnding;
    using R = RecordFate;
    const std::string detail = "https://main.test/kr/slnH1/";
    const std::string tel = detail + "tel/";
    struct Case {
        const char* name;
        E detail;
        std::optional<E> tel;  // none: the salon has no telephone sub-page
        bool named;
        bool cutShort;
        R fate;
        std::optional<PageKind> failedPage;  // the page that cost the record by failing
    };
    const Case cases[] = {
        {"detail read", E::Read, std::nullopt, true, false, R::Written, std::nullopt},
        {"detail 404", E::LastingError, std::nullopt, true, false, R::PageLost, PageKind::Detail},
        {"detail 503", E::TransientError, std::nullopt, true, false, R::PageLost, PageKind::Detail},
        {"detail no response", E::NoResponse, std::nullopt, true, false, R::PageLost,
         PageKind::Detail},
        {"detail stopped", E::Stopped, std::nullopt, true, false, R::PageLost, std::nullopt},
        {"telephone read", E::Read, E::Read, true, false, R::Written, std::nullopt},
        // A lasting error leaves the telephone empty; the record stays.
        {"telephone 404", E::Read, E::LastingError, true, false, R::Written, std::nullopt},
        {"telephone 503", E::Read, E::TransientError, true, false, R::PageLost,
         PageKind::Telephone},
        {"telephone no response", E::Read, E::NoResponse, true, false, R::PageLost,
         PageKind::Telephone},
        {"telephone stopped", E::Read, E::Stopped, true, false, R::PageLost, std::nullopt},
        // The stopped detail page costs no failure; the telephone's failure does.
        {"detail stopped, telephone 503", E::Stopped, E::TransientError, true, false, R::PageLost,
         PageKind::Telephone},
        {"detail 503, telephone 503", E::TransientError, E::TransientError, true, false,
         R::PageLost, PageKind::Detail},
        {"empty name", E::Read, E::Read, false, false, R::NoSalon, std::nullopt},
        {"empty name, telephone 404", E::Read, E::LastingError, false, false, R::NoSalon,
         std::nullopt},
        {"cut short", E::Read, E::Read, true, true, R::CutShort, std::nullopt},
        {"cut short without a name", E::Read, std::nullopt, false, true, R::CutShort, std::nullopt},
        // A lost page outranks the reading cut short: it is noted for the second try.
        {"cut short, detail 503", E::TransientError, std::nullopt, false, true, R::PageLost,
         PageKind::Detail},
    };
    for (const Case& c : cases) {
        Extraction extraction;
        extraction.Pages.push_back({detail, PageKind::Detail, c.detail});
        if (c.tel) extraction.Pages.push_back({tel, PageKind::Telephone, *c.tel});
        if (c.named) extraction.Record[sfName] = "サロン";
        extraction.CutShort = c.cutShort;
        EXPECT_EQ(FateOf(extraction), c.fate) << c.name;
        const FetchedPage* failed = FailedPageOf(extraction);
        EXPECT_EQ(failed ? std::optional(failed->Kind) : std::nullopt, c.failedPage) << c.name;
        if (failed) {
            EXPECT_EQ(failed->Url, failed->Kind == PageKind::Detail ? detail : tel) << c.name;
        }
    }
}

}  // namespace
}  // namespace kel
