#pragma once
// The parameter tables of the two dialects. A version-6 call lists its values by
// position; a version-8 call names them (or lists them by the version-8 positions).
// Both end up in the same argument record (members.h). members.md describes every
// position and name.
#include <string>
#include <vector>

namespace orv::engine {

struct MemberTable {
    std::string member;  // "GridData", "Documents.Open", ...
    bool inV6 = false, inV8 = false;
    std::vector<std::string> v6;  // version-6 positions, 1 first
    std::vector<std::string> v8;  // version-8 names in their positional order
};

// Every member the binders know.
const std::vector<MemberTable>& MemberTables();
// By name, letter case ignored; null when unknown.
const MemberTable* FindMemberTable(const std::string& member);

}  // namespace orv::engine
