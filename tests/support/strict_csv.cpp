/*
 * Checks and splits the file in one pass, with a single index that moves through header, fields
 * and line ends. It stops at the first breach of the form and puts the reason in Error; the
 * records completed before that stay in the result. A file of the header line alone is well-formed
 * and gives no records.
 */
#include "support/strict_csv.h"

#include "harvest/output/output_file.h"

namespace kel::test {

StrictCsv ReadStrictCsv(const std::string& content) {
    StrictCsv csv;
    // Names the record being read, counted from 1: after two complete records it says "record 3".
    const auto fail = [&](const std::string& why) {
        csv.Error = "record " + std::to_string(csv.Records.size() + 1) + ": " + why;
        return csv;
    };
    const std::string header = CsvHeaderLine() + "\r\n";
    if (content.compare(0, header.size(), header) != 0) {
        csv.Error = "the file does not begin with the header line and CR LF";
        return csv;
    }
    size_t at = header.size();
    while (at < content.size()) {
        const size_t lineStart = at;
        std::vector<std::string> fields;
        for (;;) {
            if (at >= content.size() || content[at] != '"')
                return fail("field " + std::to_string(fields.size() + 1) +
                            " does not begin with a double quote");
            ++at;
            std::string value;
            for (;;) {
                if (at >= content.size()) return fail("the file ends inside a quoted field");
                if (content[at] == '"') {
                    // Two quotes in a row are one quote of the value, and a single one closes the
                    // field: "a""b" gives a"b.
                    if (at + 1 < content.size() && content[at + 1] == '"') {
                        value += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += content[at++];
            }
            fields.push_back(std::move(value));
            if (at < content.size() && content[at] == ',') {
                ++at;
                continue;
            }
            // At the end of the content this compares an empty rest and fails, so a last line
            // without CR LF is refused.
            if (content.compare(at, 2, "\r\n") == 0) break;
            return fail("field " + std::to_string(fields.size()) +
                        " is followed by neither a comma nor CR LF");
        }
        if (fields.size() != 23)
            return fail(std::to_string(fields.size()) + " fields instead of 23");
        // The index stands on the CR here, which keeps the line end out of the stored line.
        csv.Lines.push_back(content.substr(lineStart, at - lineStart));
        csv.Records.push_back(std::move(fields));
        at += 2;
    }
    return csv;
}

}  // namespace kel::test
