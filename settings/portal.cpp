/*
 * Builds portal addresses from the compile-time host; paths bring their leading slash.
 */
#include "settings/settings_values.h"

namespace vs {

QString PortalHost()
{
    return QStringLiteral(VS_PORTAL_HOST);
}

QString PortalAddress(const QString& path)
{
    return QStringLiteral("http://") + PortalHost() + path;
}

}  // namespace vs
