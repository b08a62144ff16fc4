// Stand-ins shared by the fuzz targets: a page source that serves the fuzz
// input as every page, a postal lookup that finds nothing, and a front end
// that runs its calls at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "harvest/run/front_end.h"
#include "net/page_source.h"
#include "platform/line_list.h"
#include "postal/postal_lookup.h"

namespace kel::fuzz {

class InputPages : public PageSource {
public:
    explicit InputPages(std::string_view body) : lines_(body) {}
    Page Fetch(const std::string&, PageKind) override {
        Page page;
        page.Download.Responded = true;
        page.Lines = lines_;
        return page;
    }

private:
    LineList lines_;
};

class NoPostal : public PostalLookup {
public:
    std::string LookupPostalCode(std::string_view address) override {
        PostalKey(address);
        return {};
    }
};

class DirectFrontEnd : public FrontEnd {
public:
    void RunOnMainThread(const std::function<void()>& call) override { call(); }
    void ResetProgress() override {}
    void StepProgress() override {}
    void ShowProgressStatus() override {}
    void EndRunOnMainThread(const RunResult&) override {}
};

}  // namespace kel::fuzz
