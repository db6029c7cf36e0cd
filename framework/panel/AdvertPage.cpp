/*
 * Holds one factory shared by the advert bars and makes their pages with it, or the shell's web
 * view while it is empty.
 */
#include "framework/panel/AdvertPage.h"

#include <utility>

#include "framework/panel/AdvertHtmlPage.h"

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
    if (factory) {
        return factory();
    }
    return std::make_unique<AdvertHtmlPage>();
}
