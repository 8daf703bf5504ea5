// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// One visitor made of several lambdas, one per case of a std::variant: std::visit then refuses
// to compile while a case has no lambda that takes it.
namespace quorvex {

template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace quorvex
