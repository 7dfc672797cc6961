/*
 * Decides where a voice request goes from the server's reachability and the state of the device
 * model, and supplies the lines for a missing route and for the model's download. The model states
 * also convert to and from raw strings here.
 */
#include "core/speech/VoicePlan.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString OnDeviceModels::rawValue(OnDeviceModel model)
{
    switch (model) {
    case OnDeviceModel::installed:
        return u"installed"_s;
    case OnDeviceModel::downloading:
        return u"downloading"_s;
    case OnDeviceModel::downloadable:
        return u"downloadable"_s;
    case OnDeviceModel::unsupported:
        return u"unsupported"_s;
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new enumerator is not handled above.
    return {};
}

std::optional<OnDeviceModel> OnDeviceModels::fromRawValue(const QString &rawValue)
{
    // A new state has to be added to this list as well, or its raw value will not convert back.
    for (OnDeviceModel model : {OnDeviceModel::installed, OnDeviceModel::downloading, OnDeviceModel::downloadable,
                                OnDeviceModel::unsupported}) {
        if (OnDeviceModels::rawValue(model) == rawValue)
            return model;
    }
    return std::nullopt;
}

QString VoicePlan::unavailableLine()
{
    return u"Voice needs the internet right now. You can still type."_s;
}

VoiceRoute VoicePlan::route(std::optional<VoiceEngine>, bool serverReachable, OnDeviceModel model)
{
    // Only a finished model counts: while it is still downloading, an unreachable server means
    // `unavailable`.
    const bool installed = model == OnDeviceModel::installed;
    if (serverReachable)
        return VoiceRoute::server(installed);
    return installed ? VoiceRoute::onDevice() : VoiceRoute::unavailable();
}

bool VoicePlan::shouldDownload(OnDeviceModel model)
{
    // True for a download already under way as well as for one not yet started.
    return model == OnDeviceModel::downloading || model == OnDeviceModel::downloadable;
}

QString VoicePlan::progressLine(std::optional<double> fraction)
{
    if (!fraction)
        return u"Getting offline speech…"_s;
    // Zero and negative fractions also keep this 0. Larger ones are capped at 1 and rounded to the
    // nearest percent: 0.426 shows 43%, 1.7 shows 100%, and 0.996 already shows 100%.
    long long percent = 0;
    // A fraction that is not a number counts as no progress yet (0%).
    if (*fraction > 0)
        percent = std::llround(std::min(*fraction, 1.0) * 100);
    return u"Getting offline speech · "_s + QString::number(percent) + u'%';
}
