/*
 * Reads an ID file of V, D, O and S lines into one flat list and answers lookups over it. Read
 * takes lines from a LineReader limited to `maxBytes` and parses each one with ParseIdFileLine. It
 * copies the texts into one NUL-separated buffer and only then points each entry into it.
 * BuildIndex records the first V entry for each id, and the first child for each pair of parent
 * entry and id. Each V opens a block of D entries, each D a block of O entries, and each O a block
 * of S entries. The Find methods search these blocks through the index, and the Linear ones by
 * walking the entries in file order.
 */
#include "id_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "number_text.h"

namespace bexa {

namespace {

// Buffered reader that hands out the file's lines as the C library's text mode would on
// Windows: CR LF is one LF, a line is cut after kIdFileLineLimit characters.
class LineReader {
  public:
    // `maxBytes` bounds the whole read: bytes past it are never requested, so a longer file reads
    // as if it ended there.
    LineReader(std::FILE* file, std::size_t maxBytes) : file_(file), left_(maxBytes) {}

    // Reads the next line into `line` (without its LF). False at the end of the file.
    bool Next(std::string& line) {
        line.clear();
        int c;
        while ((c = Get()) != kEnd) {
            // A CR is dropped only directly before an LF, and Peek refills the buffer, so a CR LF
            // split between two reads is still joined; a lone CR stays in the line.
            if (c == '\r' && Peek() == '\n') c = Get();
            if (c == '\n') return true;
            line.push_back(static_cast<char>(c));
            // At the limit the line is returned without reading further, so the rest, or an LF
            // alone, becomes the next line. With the limit of 511 used in the tests, a
            // 511-character line followed by LF yields that line and then an empty one.
            if (line.size() == kIdFileLineLimit) return true;
        }
        // At the end of the file a last line without LF is still returned; an empty remainder is
        // not, so a final LF adds no empty line.
        return !line.empty();
    }

  private:
    static constexpr int kEnd = -1;

    int Peek() {
        if (pos_ == len_ && !Fill()) return kEnd;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    int Get() {
        int c = Peek();
        if (c != kEnd) ++pos_;
        return c;
    }
    bool Fill() {
        // Once a read returns nothing, done_ stops every further fread, even if the stream could
        // later give more.
        if (done_ || left_ == 0) return false;
        // Never asks for more than left_, so at most maxBytes are read in total.
        len_ = std::fread(buffer_, 1, std::min(sizeof buffer_, left_), file_);
        pos_ = 0;
        left_ -= len_;
        if (len_ == 0) done_ = true;  // end of file or read error
        return len_ != 0;
    }

    std::FILE* file_;
    char buffer_[65536];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::size_t left_;  // bytes still to be read
    bool done_ = false;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The id field at `p`: one to four hex digits (no sign, no 0x). False when `p` holds none.
bool ReadIdDigits(const char* p, uint16_t* id, std::size_t* length) {
    if (!IsHexDigit(p[0])) return false;
    // In "0x12" the id is the 0 and the text starts at the x; the reader would take the 0x as a
    // prefix, so it reads the 0 alone there.
    const bool zeroThenX = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    const textnum::LeadingNumber number =
        textnum::ReadLeadingNumber(std::string_view(p).substr(0, zeroThenX ? 1 : 4), 16);
    if (!number.found) return false;
    *id = static_cast<uint16_t>(number.magnitude);
    *length = number.end;
    return true;
}

// firstVendor_ stores entry numbers as int32_t, with -1 for none, so every entry number must fit
// in that type.
static_assert(kIdFileMaxEntries <= std::numeric_limits<int32_t>::max(),
              "entry numbers of the index are 31 bits");

// Puts the parent's entry number above a 16-bit id, so each (parent, id) pair has its own key and
// keys sort by parent first. For example, parent 5 with id 0x11 gives 0x50011.
constexpr uint64_t ChildKey(std::size_t parentIndex, uint16_t id) {
    return (static_cast<uint64_t>(parentIndex) << 16) | id;
}

}  // namespace

bool ParseIdFileLine(const char* line, char* kind, uint16_t* id, const char** text,
                     std::size_t* textLength) {
    // The kind must be the line's very first character; a leading blank, a lower-case letter or
    // '#' makes the line one to skip.
    const char k = line[0];
    if (k != 'V' && k != 'D' && k != 'O' && k != 'S') return false;
    const char* p = line + 1;
    while (IsBlank(*p))
        ++p;
    uint16_t value = 0;
    std::size_t digits = 0;
    if (!ReadIdDigits(p, &value, &digits)) return false;
    p += digits;
    // Blanks between the id and the text are skipped, so the text starts at its first non-blank
    // character; blanks before a tab or the end stay in it, as in "RTL-8139 ".
    while (IsBlank(*p))
        ++p;
    const char* end = p;
    // The text ends at the first tab or at the end of the string, and it may be empty.
    while (*end != '\0' && *end != '\t')
        ++end;
    *kind = k;
    *id = value;
    *text = p;
    *textLength = static_cast<std::size_t>(end - p);
    return true;
}

IdFileList IdFileList::Read(std::FILE* file, std::string* firstLines, std::size_t maxBytes) {
    IdFileList list;
    std::vector<std::size_t> textOffsets;
    LineReader reader(file, maxBytes);
    std::string line;
    for (std::size_t lineNumber = 1; reader.Next(line); ++lineNumber) {
        // A NUL byte ends the line's text, as for any C string.
        const char* cline = line.c_str();
        // The first three lines go in as they were read, whatever they hold: after CR LF is
        // joined, after a long line is cut, and up to any NUL.
        if (firstLines != nullptr && lineNumber <= 3) {
            firstLines->append(cline);
            firstLines->push_back('\n');
        }
        char kind;
        uint16_t id;
        const char* text;
        std::size_t length;
        if (!ParseIdFileLine(cline, &kind, &id, &text, &length)) continue;
        // When either limit would be passed, reading stops altogether, and the later lines are not
        // read even when they are valid.
        if (list.entries_.size() == kIdFileMaxEntries ||
            list.texts_.size() + length + 1 > kIdFileMaxTextBytes) {
            break;
        }
        textOffsets.push_back(list.texts_.size());
        list.texts_.insert(list.texts_.end(), text, text + length);
        list.texts_.push_back('\0');
        list.entries_.push_back({kind, id, nullptr});
    }
    // Pointers are set only after the last insert and the shrink, since either may move texts_;
    // until then textOffsets keeps each entry's place.
    list.texts_.shrink_to_fit();
    list.entries_.shrink_to_fit();
    for (std::size_t i = 0; i < list.entries_.size(); ++i) {
        list.entries_[i].text = list.texts_.data() + textOffsets[i];
    }
    list.BuildIndex();
    return list;
}

void IdFileList::BuildIndex() {
    // One slot for each possible 16-bit vendor id, holding -1 where no V entry has that id.
    firstVendor_.assign(0x10000, -1);
    firstChild_.clear();
    firstChild_.reserve(entries_.size());
    // The entry that opens the current block of each level; SIZE_MAX where none is open.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::size_t vendor = kNone, device = kNone, subVendor = kNone;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const IdFileEntry& entry = entries_[i];
        switch (entry.kind) {
            case 'V':
                // Only the first V with an id is indexed, but every V opens a new block. So a
                // device under a later block of the same id is keyed to that later entry, and
                // FindDevice does not find it.
                if (firstVendor_[entry.id] < 0) firstVendor_[entry.id] = static_cast<int32_t>(i);
                vendor = i;
                device = subVendor = kNone;
                break;
            case 'D':
                // A child that comes before any parent of the level above is not indexed; a D
                // resets the subsystem-vendor level, and a V resets both lower levels.
                if (vendor != kNone) firstChild_.emplace_back(ChildKey(vendor, entry.id), i);
                device = i;
                subVendor = kNone;
                break;
            case 'O':
                if (device != kNone) firstChild_.emplace_back(ChildKey(device, entry.id), i);
                subVendor = i;
                break;
            case 'S':
                if (subVendor != kNone) firstChild_.emplace_back(ChildKey(subVendor, entry.id), i);
                break;
        }
    }
    // Sorting by (key, entry index) puts the first child of each key first; keep only it.
    std::sort(firstChild_.begin(), firstChild_.end());
    // std::unique keeps the first element of each run of equal keys, which after the sort is the
    // one with the lowest entry index.
    firstChild_.erase(std::unique(firstChild_.begin(), firstChild_.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      firstChild_.end());
    firstChild_.shrink_to_fit();
}

// Heap bytes reserved by the four vectors, counted by capacity rather than by size.
std::size_t IdFileList::MemoryUsed() const {
    return entries_.capacity() * sizeof(IdFileEntry) + texts_.capacity() +
           firstVendor_.capacity() * sizeof(int32_t) +
           firstChild_.capacity() * sizeof(firstChild_[0]);
}

const IdFileEntry* IdFileList::FindChild(const IdFileEntry* parent, uint16_t id) const {
    if (parent == nullptr) return nullptr;
    // The parent's entry number is its position in entries_, so `parent` must point into this
    // list.
    const uint64_t key = ChildKey(static_cast<std::size_t>(parent - entries_.data()), id);
    auto it = std::lower_bound(firstChild_.begin(), firstChild_.end(), key,
                               [](const auto& item, uint64_t k) { return item.first < k; });
    if (it == firstChild_.end() || it->first != key) return nullptr;
    return &entries_[it->second];
}

const IdFileEntry* IdFileList::FindVendor(uint16_t vendorId) const {
    // A default-constructed list has no vendor table yet, and the empty check answers it before
    // the table is indexed.
    if (firstVendor_.empty() || firstVendor_[vendorId] < 0) return nullptr;
    return &entries_[static_cast<std::size_t>(firstVendor_[vendorId])];
}

const IdFileEntry* IdFileList::FindDevice(uint16_t vendorId, uint16_t deviceId) const {
    return FindChild(FindVendor(vendorId), deviceId);
}

const IdFileEntry* IdFileList::FindSubsystemVendor(uint16_t vendorId, uint16_t deviceId,
                                                   uint16_t subVendorId) const {
    return FindChild(FindDevice(vendorId, deviceId), subVendorId);
}

const IdFileEntry* IdFileList::FindSubsystem(uint16_t vendorId, uint16_t deviceId,
                                             uint16_t subVendorId, uint16_t subsystemId) const {
    return FindChild(FindSubsystemVendor(vendorId, deviceId, subVendorId), subsystemId);
}

const IdFileEntry* IdFileList::WalkBlock(const IdFileEntry* from, char kind, uint16_t id,
                                         const char* stopKinds) const {
    if (from == nullptr) return nullptr;
    // Scans forward from the entry after `from` up to the first entry whose kind is in stopKinds,
    // which closes the parent's block. Entries of other kinds are passed over, so a D that follows
    // O and S lines is still found.
    for (const IdFileEntry* e = from + 1; e != entries_.data() + entries_.size(); ++e) {
        if (std::strchr(stopKinds, e->kind) != nullptr) return nullptr;
        if (e->kind == kind && e->id == id) return e;
    }
    return nullptr;
}

const IdFileEntry* IdFileList::FindVendorLinear(uint16_t vendorId) const {
    // Returns the first V with the id in file order, the same entry that firstVendor_ records.
    for (const IdFileEntry& e : entries_) {
        if (e.kind == 'V' && e.id == vendorId) return &e;
    }
    return nullptr;
}

const IdFileEntry* IdFileList::FindDeviceLinear(uint16_t vendorId, uint16_t deviceId) const {
    return WalkBlock(FindVendorLinear(vendorId), 'D', deviceId, "V");
}

const IdFileEntry* IdFileList::FindSubsystemVendorLinear(uint16_t vendorId, uint16_t deviceId,
                                                         uint16_t subVendorId) const {
    return WalkBlock(FindDeviceLinear(vendorId, deviceId), 'O', subVendorId, "VD");
}

const IdFileEntry* IdFileList::FindSubsystemLinear(uint16_t vendorId, uint16_t deviceId,
                                                   uint16_t subVendorId,
                                                   uint16_t subsystemId) const {
    return WalkBlock(FindSubsystemVendorLinear(vendorId, deviceId, subVendorId), 'S', subsystemId,
                     "VDO");
}

}  // namespace bexa
