/*
 * Splits the date text of an HTTP header into tokens and turns them into milliseconds with integer
 * arithmetic. A check that fails returns 0, which is also the value of 1970-01-01 00:00:00, so
 * callers take a result above 0 as a real time.
 */
#include "services/HttpDate.h"

namespace tq
{

juce::int64 parseHttpDate(const juce::String& text)
{
    auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return 0;
    if (trimmed.containsChar(','))
        trimmed = trimmed.fromFirstOccurrenceOf(",", false, false).trim();

    juce::StringArray pieces;
    pieces.addTokens(trimmed, " \t", {});
    pieces.removeEmptyStrings();
    if (pieces.size() < 4)
        return 0;

    static const juce::StringArray months{ "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const juce::int64 day = pieces[0].getIntValue();
    // indexOf gives -1 for an unknown name, so adding 1 turns it into the 0 tested next.
    const juce::int64 month = months.indexOf(pieces[1], true) + 1;
    if (month == 0)
        return 0;
    const juce::int64 year = pieces[2].getIntValue();

    juce::StringArray clock;
    clock.addTokens(pieces[3], ":", {});
    if (clock.size() < 3)
        return 0;
    const juce::int64 hours = clock[0].getIntValue(), minutes = clock[1].getIntValue(),
                      seconds = clock[2].getIntValue();

    if (year < 1970 || day < 1 || day > 31)
        return 0;

    // Days from the civil date on the proleptic Gregorian calendar, counting
    // years from March so the leap day ends the year.
    const juce::int64 y = month <= 2 ? year - 1 : year;
    const juce::int64 era = y / 400;
    const juce::int64 yearOfEra = y - era * 400;
    const juce::int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const juce::int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from 1 March of year 0 to 1 January 1970. For 6 November 1994,
    // dayOfYear is 245 + 5 = 250, dayOfEra 144155 and era 4, which gives day 9075.
    const juce::int64 days = era * 146097 + dayOfEra - 719468;

    return (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000;
}

} // namespace tq
