// The player's values file held against the kinds of value sets a feature declares: each declared name (a placeholder
// standing for any one name part) must be in the file as a value of the kind its type reads, so that a name misspelt
// in a declaration or in the file fails the feature's own tests, not only the woodland's names test.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace TestSupport {

// The player's values file of the clone (Velmora 3D/Resources/VALUES.TXT), loaded as the player loads its own, once.
const TuningControl& PlayersValues();

::testing::AssertionResult DeclaredInPlayersValues(const std::vector<const TuningControl::CValueSet*>& kinds);

// DeclaredInPlayersValues<GrassRenderValues, GrassLayerValues>(): every kind's names are in the file.
template <class... Sets> ::testing::AssertionResult DeclaredInPlayersValues()
{
    return DeclaredInPlayersValues({&TuningControl::Declarations<Sets>()...});
}

} // namespace TestSupport
