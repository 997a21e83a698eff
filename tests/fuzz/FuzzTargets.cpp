/*
 * Pairs the name of each fuzz target with its entry function in one table, which tst_FuzzReplay
 * walks and indexes to replay stored inputs.
 */
#include "FuzzTargets.h"

const QList<FuzzTargets::Target> &FuzzTargets::all()
{
    static const QList<Target> targets = {
        {QStringLiteral("parser"), &parser},   {QStringLiteral("rtf"), &rtf},
        {QStringLiteral("zip"), &zip},         {QStringLiteral("webarchive"), &webarchive},
        {QStringLiteral("html"), &html},       {QStringLiteral("charsets"), &charsets},
        {QStringLiteral("records"), &records}, {QStringLiteral("caselist"), &caselist},
    };
    return targets;
}
