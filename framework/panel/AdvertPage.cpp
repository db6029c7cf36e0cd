#include "framework/panel/AdvertPage.h"

#include <utility>

namespace {

AdvertPage::Factory& InstalledFactory()
{
    static AdvertPage::Factory factory;
    return factory;
}

} // namespace

void AdvertPage::InstallFactory(Factory factory)
{
    InstalledFactory() = std::move(factory);
}

std::unique_ptr<AdvertPage> AdvertPage::Make()
{
    const Factory& factory = InstalledFactory();
    return factory ? factory() : nullptr;
}
