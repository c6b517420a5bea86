import { lazy, Suspense } from "react";
import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";

// The canvas's code loads when the whiteboard is first opened; the page itself shows at once.
const DigiboardMainLayout = lazy(() => import("../layout/digiboard-main.layout"));

function DigiboardScreen() {
  return (
    <Suspense fallback={null}>
      <DigiboardMainLayout />
    </Suspense>
  );
}

export function digiboardRoute(parent: DashboardRoute) {
  return createRoute({ getParentRoute: () => parent, path: "digiboard", component: DigiboardScreen });
}
