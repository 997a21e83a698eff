#pragma once

// What a reader of a case list works out from the whole list ahead of time, on the thread that decoded it
// (the hearings index's keys and order). Its maker derives from it and knows it again by its type.
class PreparedCases
{
public:
    virtual ~PreparedCases() = default;
};
