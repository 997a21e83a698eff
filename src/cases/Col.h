#pragma once

// The fixed column widths of the hearings table, shared by its header and its rows so that both line up. The
// subject and the parties share whatever width is left.
struct Col
{
    static constexpr int date = 200;
    static constexpr int number = 158;
    static constexpr int judge = 150;
    static constexpr int actions = 70;
    static constexpr int spacing = 12;
};
