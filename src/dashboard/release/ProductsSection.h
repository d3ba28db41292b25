#pragma once

#include "dashboard/release/ProductsModel.h"

class QWidget;

namespace qf {

// "PRODUCTS" over a panel with a grid of one row per product, then the currencies left out.
// Serves both lists: around the release and over the last twelve months.
QWidget* productsSection(const ProductsSectionModel& model, QWidget* parent = nullptr);

} // namespace qf
