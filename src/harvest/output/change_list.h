// What changed between an earlier list and a newer one: the salons new in the
// newer list, those whose record differs, and those gone from the portal. The
// salons are matched by page URL, a salon listed under two pairs once per pair:
// the nth record of a URL in one list goes with the nth of that URL in the other.
#pragma once

#include <string>
#include <vector>

#include "common/text.h"
#include "harvest/output/resume.h"

namespace kel {

// One list's records (their 23 fields each, as the file holds them) and the
// encoding they are written in.
struct ListRecords {
    const std::vector<ListRecord>* Records;
    TextEncoding Encoding;
};

enum class ChangeKind { New, Changed, Gone };

struct Change {
    ChangeKind Kind;
    std::size_t Record;              // index in the newer list (New, Changed) or the earlier (Gone)
    std::vector<int> ChangedFields;  // for Changed: the fields that differ, in field order
};

struct ChangeRules {
    bool Changed = true;  // list the matched records that differ
    bool Gone = true;     // list the earlier records without a match
};

// New and Changed in the newer list's order, then Gone in the earlier list's.
// Lists of different encodings are compared by their text: a UTF-8 value is
// compared in the Shift-JIS form it would have in a Shift-JIS list, so that
// characters a Shift-JIS list cannot hold are no change.
std::vector<Change> CompareLists(const ListRecords& earlier, const ListRecords& newer,
                                 const ChangeRules& rules);

// "<list>.changes.csv", beside the list.
std::string ChangesFilePath(const std::string& listPath);

// Writes the changes file at `path` in the newer list's encoding, in the list's
// own form (quoted fields, CR LF, a byte-order mark for UTF-8): the header
// "変化", the 23 labels, "変更項目", then one row per change with its record.
// False when it could not be written whole; `problem` then says why (UTF-8).
bool WriteChangesFile(const std::string& path, const ListRecords& earlier, const ListRecords& newer,
                      const std::vector<Change>& changes, std::string& problem);

// The number of changes of `kind`.
int CountOf(const std::vector<Change>& changes, ChangeKind kind);

}  // namespace kel
