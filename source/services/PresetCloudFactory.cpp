#include "core/processor/PluginProcessor.h"
#include "services/AccountCredentialProvider.h"
#include "services/CloudPresetManager.h"

// The processor's preset service is made here, beside the service, so that
// the core never includes it: the service builds on the core, not the reverse.
std::unique_ptr<tq::PresetCloud> TarquellProcessor::makePresetCloud(TarquellProcessor& processor)
{
    return std::make_unique<tq::CloudPresetManager>(processor,
                                                    std::make_shared<tq::AccountFileCredentialProvider>());
}
