/*
 * Holds a data file's records packed in memory and turns them into the rows to show. RosterReading
 * keeps the file open and hands out packed parts; Load takes the whole file as one part, while
 * Begin, Take and then PlaceAtTheEnd or PlaceAll build the roster as parts arrive. A record is
 * named by its 32-bit index in starts_: order_ lists those indexes as sorted, and rows_ is the
 * part of order_ that the search matches. A new sort therefore rebuilds both, a new search only
 * rows_. Records taken but not yet placed are in starts_ alone.
 */
#include "operations/EmployeeRoster.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include "data/Errors.h"
#include "data/RecordFile.h"
#include "data/SpanishOrder.h"
#include "operations/PayComputation.h"

namespace {

// SortAll calls this only for the four text columns, so the default serves Nombre; Numero and
// Liquido never get here.
EmployeeRoster::Text TextOfColumn(EmployeeRoster::Column column) {
    switch (column) {
        case EmployeeRoster::Column::Cedula: return EmployeeRoster::Text::Cedula;
        case EmployeeRoster::Column::Cargo: return EmployeeRoster::Text::Cargo;
        case EmployeeRoster::Column::Telefono: return EmployeeRoster::Text::Telefono;
        default: return EmployeeRoster::Text::Nombre;
    }
}

// Also the distance from a record's start to its first text, which TextOf relies on.
constexpr std::size_t PayBytes = 5 * sizeof(Real48);

// The order of the numbers and of the texts is a format: Record reads the numbers back in the same
// order, and TextOf counts texts by their place in the Text enum. A Nombre of "Ana" takes four
// bytes, the length 3 and its letters.
void Pack(const TEmpleado& e, std::vector<char>& arena) {
    for (const Real48* number :
         {&e.HorasComunes, &e.HorasExtras, &e.AdelantosPedidos, &e.PrecioHoraComun, &e.PrecioHoraExtra}) {
        const char* bytes = reinterpret_cast<const char*>(number);
        arena.insert(arena.end(), bytes, bytes + sizeof(Real48));
    }
    for (const ShortString40* text : {&e.Nombre, &e.Cedula, &e.Cargo, &e.Telefono}) {
        const std::string_view view = text->View();
        arena.push_back(static_cast<char>(view.size()));
        arena.insert(arena.end(), view.begin(), view.end());
    }
}

// Eight bytes of a text's Spanish key from `from`, as a number that compares
// as they do: most comparisons of a sort end on the first sixteen.
std::uint64_t KeyPart(std::string_view key, std::size_t from) {
    // The first byte ends up highest, so comparing numbers compares bytes from the left. A key
    // that ends early is filled with zeros: "AB" gives 0x4142000000000000. A tie is thus not yet
    // equality, and the sort goes on to the full keys.
    std::uint64_t part = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        part = (part << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return part;
}

}  // namespace

void RosterPart::Append(const RosterPart& more) {
    // Taken before the insert, while it is still the place where the added bytes will begin. With
    // 100 bytes already here, starts 0 and 40 of the other part become 100 and 140.
    const std::uint64_t base = arena.size();
    arena.insert(arena.end(), more.arena.begin(), more.arena.end());
    for (const std::uint64_t start : more.starts) starts.push_back(base + start);
}

RosterReading::RosterReading(const std::string& path) {
    file_.Bind(path);
    file_.ReopenForReading();
    try {
        total_ = file_.RecordCount();
        // Rows are numbered in 32 bits: 4,294,967,295 records would be a
        // file of 1.3 terabytes, read whole into memory.
        if (total_ > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        // An empty file is Done from the start and needs no ReadPart, so nothing later would close
        // it before the destructor.
        if (total_ == 0) file_.Close();
    } catch (...) {
        // A second failure while closing is dropped, so that the caller gets the first one.
        try {
            file_.Close();
        } catch (...) {}
        throw;
    }
}

RosterReading::~RosterReading() {
    if (file_.state() != TRecordFile::State::Open) return;
    // A destructor must not throw, and nothing read depends on this close.
    try {
        file_.Close();
    } catch (...) {}
}

RosterPart RosterReading::ReadPart(std::size_t count) {
    // Cut to what is left: with 10 records, 8 of them read, asking for 5 gives 2.
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), total_ - read_));
    RosterPart part;
    try {
        part.starts.reserve(n);
        // Room for names of about twenty bytes and short other texts (what
        // is never written is never touched, so costs no memory).
        part.arena.reserve(n * (PayBytes + 4 + 56));
        TEmpleado record;
        for (std::size_t i = 0; i < n; ++i) {
            file_.ReadRecord(record);
            part.starts.push_back(part.arena.size());
            Pack(record, part.arena);
        }
        // Counted only once the whole part is read, since Done, and with it the close below,
        // depends on it.
        read_ += static_cast<std::int64_t>(n);
        // The state is checked because an empty file was closed by the constructor. A close that
        // fails throws like a failed read, and the part is not returned.
        if (Done() && file_.state() == TRecordFile::State::Open) file_.Close();
    } catch (...) {
        try {
            file_.Close();
        } catch (...) {}
        throw;
    }
    return part;
}

void EmployeeRoster::Load(const std::string& path) {
    // The whole file is read before Replace touches any member, which is what leaves the roster as
    // it was on failure.
    RosterReading reading(path);
    Replace(reading.ReadPart(static_cast<std::size_t>(reading.Total())));
}

void EmployeeRoster::Replace(RosterPart&& whole) {
    arena_ = std::move(whole.arena);
    starts_ = std::move(whole.starts);
    expected_ = Total();
    // SortAll reuses net pays when their number matches the number of records, so those of the
    // former records must go first.
    liquidos_.clear();
    SortAll();
}

void EmployeeRoster::Begin(std::int64_t expected) {
    arena_.clear();
    starts_.clear();
    order_.clear();
    rows_.clear();
    liquidos_.clear();
    expected_ = expected;
    // As a whole reading reserves: untouched room costs no memory.
    arena_.reserve(static_cast<std::size_t>(expected) * (PayBytes + 4 + 56));
    starts_.reserve(static_cast<std::size_t>(expected));
}

void EmployeeRoster::Take(RosterPart&& part) {
    // With no records yet, the part can become the arena without copying, but only if its buffer
    // is at least as large as the one Begin reserved. A smaller first part is appended instead,
    // which keeps the reserved room for those to come.
    if (starts_.empty()) {
        // The first part is the start of the arena as it is (the room
        // reserved for the rest goes with it if it has more).
        if (part.arena.capacity() >= arena_.capacity()) {
            arena_ = std::move(part.arena);
            starts_ = std::move(part.starts);
            return;
        }
    }
    // The members are lent to a RosterPart by swapping, so that Append can shift the new starts
    // without the earlier records being copied out and back.
    RosterPart all;
    all.arena.swap(arena_);
    all.starts.swap(starts_);
    all.Append(part);
    arena_.swap(all.arena);
    starts_.swap(all.starts);
}

std::vector<std::uint32_t> EmployeeRoster::UnplacedRows() const {
    std::vector<std::uint32_t> rows;
    // Placed records are always numbers 0 to order_.size() - 1, whatever their order, so the first
    // unplaced one is order_.size(). With 5 placed of 8, records 5, 6 and 7 are tried.
    for (auto r = static_cast<std::uint32_t>(order_.size()); r < starts_.size(); ++r)
        if (search_.MatchesEveryone() || Matches(r)) rows.push_back(r);
    return rows;
}

// `rows` must come from UnplacedRows with no Take or Search in between: every unplaced record
// enters order_ here, and one missing from `rows` would stay hidden until the next full filter.
void EmployeeRoster::PlaceAtTheEnd(const std::vector<std::uint32_t>& rows) {
    for (auto r = static_cast<std::uint32_t>(order_.size()); r < starts_.size(); ++r) order_.push_back(r);
    rows_.insert(rows_.end(), rows.begin(), rows.end());
}

std::string_view EmployeeRoster::TextOf(std::uint32_t record, Text text) const {
    const char* at = arena_.data() + starts_[record] + PayBytes;
    // The enum value is the number of texts to step over: Cargo is 2, so Nombre and Cedula are
    // skipped. The view returned points into arena_ and lasts only until the records change.
    for (int skip = static_cast<int>(text); skip > 0; --skip) at += 1 + static_cast<unsigned char>(*at);
    return {at + 1, static_cast<unsigned char>(*at)};
}

TEmpleado EmployeeRoster::Record(std::int64_t record) const {
    TEmpleado e;
    const auto r = static_cast<std::uint32_t>(record);
    const char* pay = arena_.data() + starts_[r];
    for (Real48* number :
         {&e.HorasComunes, &e.HorasExtras, &e.AdelantosPedidos, &e.PrecioHoraComun, &e.PrecioHoraExtra}) {
        // Copied bytewise, as a record can begin at any address in the arena.
        std::memcpy(number, pay, sizeof(Real48));
        pay += sizeof(Real48);
    }
    e.Nombre.Store(TextOf(r, Text::Nombre));
    e.Cedula.Store(TextOf(r, Text::Cedula));
    e.Cargo.Store(TextOf(r, Text::Cargo));
    e.Telefono.Store(TextOf(r, Text::Telefono));
    return e;
}

std::optional<std::size_t> EmployeeRoster::RowOf(std::int64_t record) const {
    const auto found = std::find(rows_.begin(), rows_.end(), static_cast<std::uint32_t>(record));
    // The bounds are checked on the full 64-bit number because the search above used it cut to 32
    // bits: 4,294,967,296 would be found as record 0.
    if (record < 0 || record >= Total() || found == rows_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - rows_.begin());
}

// Only an overflow means "no pay"; any other exception passes through.
std::optional<Extended> EmployeeRoster::Liquido(const TEmpleado& empleado) {
    try {
        return ComputePayAmounts(empleado).liquido;
    } catch (const EOverflow&) {
        return std::nullopt;
    }
}

void EmployeeRoster::Search(std::string_view windows1252) {
    EmployeeSearch search(windows1252);
    // A search typed one more letter keeps some of the rows already kept.
    const bool narrowing = search_.Narrows(search);
    search_ = std::move(search);
    if (!narrowing) {
        FilterAll();
        return;
    }
    // Erasing keeps the remaining rows in their order, so no sort is needed.
    std::erase_if(rows_, [&](std::uint32_t r) { return !Matches(r); });
}

void EmployeeRoster::Sort(Column column, bool ascending) {
    column_ = column;
    ascending_ = ascending;
    SortAll();
}

void EmployeeRoster::SortAll() {
    const std::size_t n = starts_.size();
    order_.resize(n);
    // Numbers 0 to n - 1 are already the answer for Numero, and they take in records not placed
    // before.
    std::iota(order_.begin(), order_.end(), 0u);
    if (column_ == Column::Liquido) {
        // Net pays are kept between sorts, and only missing ones are computed: with 1000 known and
        // 1200 records, 1000 to 1199.
        if (liquidos_.size() != n) {
            // Records are only ever added after those computed already.
            const std::size_t from = liquidos_.size() < n ? liquidos_.size() : 0;
            liquidos_.resize(n);
            // A pay the sheet cannot compute sorts before every other.
            for (std::size_t i = from; i < n; ++i)
                liquidos_[i] =
                    static_cast<double>(Liquido(Record(i)).value_or(-std::numeric_limits<Extended>::infinity()));
        }
        // Stable, so that equal pays stay in number order.
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return liquidos_[a] < liquidos_[b]; });
    } else if (column_ != Column::Numero) {
        // Every record's key, once, in one buffer: a comparison is then two
        // numbers (the first sixteen bytes) and, on a tie, a memcmp.
        const Text text = TextOfColumn(column_);
        std::string keys;
        // One entry more than records: the last is the end of the final key, so keyOf needs no
        // special case.
        std::vector<std::size_t> starts(n + 1);
        for (std::uint32_t i = 0; i < n; ++i) {
            starts[i] = keys.size();
            AppendSpanishKey(TextOf(i, text), keys);
        }
        starts[n] = keys.size();
        // Usable only once `keys` is complete, since growing the buffer would move the bytes these
        // views point at.
        const auto keyOf = [&](std::uint32_t r) {
            return std::string_view(keys.data() + starts[r], starts[r + 1] - starts[r]);
        };
        struct Keyed {
            std::uint64_t first, second;
            std::uint32_t record;
        };
        std::vector<Keyed> keyed(n);
        for (std::uint32_t i = 0; i < n; ++i) keyed[i] = {KeyPart(keyOf(i), 0), KeyPart(keyOf(i), 8), i};
        // std::sort does not keep equal elements in order, so the comparison ends on the record
        // number and no two records tie.
        std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            if (a.first != b.first) return a.first < b.first;
            if (a.second != b.second) return a.second < b.second;
            if (const int c = keyOf(a.record).compare(keyOf(b.record)); c != 0) return c < 0;
            // Equal keys: by their bytes (unaccented first), then by number.
            const int c = TextOf(a.record, text).compare(TextOf(b.record, text));
            return c != 0 ? c < 0 : a.record < b.record;
        });
        for (std::size_t i = 0; i < n; ++i) order_[i] = keyed[i].record;
    }
    // Descending is the ascending order read backwards; equal ones too.
    if (!ascending_) std::reverse(order_.begin(), order_.end());
    // rows_ has to follow the new order_, so it is rebuilt even though the search is the same.
    FilterAll();
}

// Walks order_ so the rows come out sorted; a search that matches everyone copies it whole without
// reading any text.
void EmployeeRoster::FilterAll() {
    rows_.clear();
    if (search_.MatchesEveryone()) {
        rows_ = order_;
        return;
    }
    for (const std::uint32_t r : order_)
        if (Matches(r)) rows_.push_back(r);
}
