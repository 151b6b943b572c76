#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A PDF our printer wrote is not laid out as PdfPages expects: a fault of
// ours, never of the user's data.
class PdfNotUnderstood : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pages of a PDF as Qt's writer lays it out (one cross-reference table,
// one flat page tree under the catalog), taken apart into documents of their
// own. The pay slips are printed as one document, a few hundred employees at
// a time, and cut here into one file per employee: Qt embeds the font anew
// in every document it writes, which costs milliseconds a file, while a cut
// costs microseconds.
//
// A document cut out holds its pages, every object they lead to (contents,
// resources, the fonts whole) and the original's information dictionary,
// renumbered from 1; only the catalog and the page tree are new. Its pages
// draw exactly what they drew in the whole document.
class PdfPages {
public:
    // `pdf` must outlive this object. Throws PdfNotUnderstood.
    explicit PdfPages(std::string_view pdf);

    std::size_t Count() const { return pages_.size(); }
    // A whole PDF of the pages [first, end), 0 <= first < end <= Count().
    std::string Document(std::size_t first, std::size_t end) const;

private:
    // A reference in an object's text, by place.
    struct Reference {
        std::size_t begin = 0;
        std::size_t end = 0;
        int object = 0;
    };
    struct Object {
        std::size_t begin = 0;  // at "N G obj"
        std::size_t end = 0;    // where the next object (or the table) starts; 0: no such object
        // Found at the first cut that copies the object: the font's, shared
        // by every page, is long.
        mutable std::optional<std::vector<Reference>> references;
    };
    std::string_view ObjectText(int number) const;
    const std::vector<Reference>& ReferencesOf(int number) const;

    std::string_view pdf_;
    std::string_view header_;  // "%PDF-1.4" and the binary comment
    std::vector<Object> objects_;
    std::vector<int> pages_;
    int pageTree_ = 0;
    int info_ = 0;  // 0: none
};
