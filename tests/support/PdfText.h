#pragma once
#include <QStringList>

// The text of a PDF file page by page, exactly as `pdftotext -layout` lays
// it out (UTF-8); a last empty page is dropped.
QStringList PdfTextPages(const QString& pdf);
