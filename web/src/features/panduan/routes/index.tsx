import { lazy, Suspense } from "react";
import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";

// PDF.js loads when the guide is first opened; until then the guide's loading text shows.
const PanduanMainLayout = lazy(() => import("../layout/panduan-main.layout"));

function PanduanScreen() {
  return (
    <Suspense fallback={<div>Loading PDF…</div>}>
      <PanduanMainLayout />
    </Suspense>
  );
}

export function panduanRoute(parent: DashboardRoute) {
  return createRoute({ getParentRoute: () => parent, path: "panduan", component: PanduanScreen });
}
