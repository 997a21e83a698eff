#pragma once

#include <QString>

// The usual misreadings of the recognition engine, mended where court language leaves no doubt: zeros and
// Latin letters in a legal form before a quoted name ("000 «Кедр»"), Latin look-alikes inside Russian words
// and initials, letters among a case number's digits ("A40-l23/2O24"), the Armenian comma read as a
// backtick, a spaced dash read as a hyphen, a doubled full stop. Only recognised text goes through here: a
// typed text means what it says.
class OcrText
{
public:
    static QString mend(const QString &text);
};
