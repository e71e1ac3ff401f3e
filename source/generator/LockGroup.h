#pragma once

// The groups of parameters that the editor's padlocks can hold back from
// Randomize and Mutate. Bit g of a lock mask stands for group g; the numbers
// are the padlocks' own, so they never change.
enum class LockGroup : int
{
    mod1 = 0,
    mod2 = 1,
    carrier = 2,
    macros = 3,
    lfo = 4, // includes the LFO curves themselves
    filter = 5,
    pitchEnv = 6,
    effects = 7,
    volShaper = 8,
    global = 9
};

constexpr int numLockGroups = 10;

constexpr int lockBit(LockGroup group)
{
    return 1 << static_cast<int>(group);
}

constexpr bool isLocked(int mask, LockGroup group)
{
    return (mask & lockBit(group)) != 0;
}

// The same for a group given by its number (0..9), as loops over the
// operators (0..2) count them.
constexpr bool isLocked(int mask, int groupNumber)
{
    return (mask & (1 << groupNumber)) != 0;
}
