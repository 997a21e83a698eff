#pragma once

#include "ActResult.h"

class ZipArchive;

// The text of a Word document (Office Open XML): the page headers, the main document part, the footers, the
// footnotes and the endnotes, one line per paragraph, so table cells come out as lines too.
class DocxReader
{
public:
    static bool recognises(const ZipArchive &zip);
    static ActResult read(const ZipArchive &zip);
};
