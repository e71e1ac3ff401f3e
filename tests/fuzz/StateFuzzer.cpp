#include "FuzzInput.h"

#include "support/MessageLoop.h"

// libFuzzer entry points: bytes into host state and preset loading.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tq::fuzz::initialise();
    tq::fuzz::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto reader = (tq::fuzz::Reader)(data[0] % (std::uint8_t)tq::fuzz::Reader::count);
    tq::fuzz::read(reader, data + 1, size - 1);

    // Every load leaves a timer behind (the quiet period after it); letting
    // the message loop run now and then keeps them from piling up.
    static int sinceLastPump = 0;
    if (++sinceLastPump == 64)
    {
        sinceLastPump = 0;
        tq::test::pumpMessages(1);
    }
    return 0;
}
