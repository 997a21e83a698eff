#pragma once

// The column widths of the hearings table, shared by its header and its rows so that both line up. The
// subject and the parties share whatever width is left; where that leaves them less than `minFlex` each, the
// subject, the judge and the parties go one under the other in one column, to which the date and the number
// give width down to their least.
struct Col
{
    static constexpr int date = 200;
    static constexpr int number = 158;
    static constexpr int judge = 150;
    static constexpr int actions = 70;
    static constexpr int spacing = 12;
    // Below this the subject and the parties break their words.
    static constexpr int minFlex = 170;
    static constexpr int leastDate = 150;
    static constexpr int leastNumber = 120;
};
