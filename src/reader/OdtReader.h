#pragma once

#include "ActResult.h"

class ZipArchive;

// The text of an OpenDocument text, one line per paragraph or heading: the page headers (styles.xml), the
// body of content.xml, the footers, then the footnotes and endnotes; comments and tracked deletions are left
// out.
class OdtReader
{
public:
    // An OpenDocument text by its declared media type, or any package with a content part when `loose`.
    static bool recognises(const ZipArchive &zip, bool loose);
    static ActResult read(const ZipArchive &zip);
};
