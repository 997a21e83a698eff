#pragma once

// The column widths of the hearings table, shared by its header and its rows so that both line up. The
// subject and the parties share whatever width is left; in a narrow window the other columns give way first.
struct Col
{
    static constexpr int date = 200;
    static constexpr int number = 158;
    static constexpr int judge = 150;
    static constexpr int actions = 70;
    static constexpr int spacing = 12;
    // Below this the subject and the parties break their words; the fixed columns give way down to these.
    static constexpr int minFlex = 170;
    static constexpr int leastJudge = 100;
    static constexpr int leastDate = 150;
    static constexpr int leastNumber = 120;
};
