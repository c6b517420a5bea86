import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function rekaman_materiRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "rekaman-materi",
    // The recordings store loads here when the recordings page lands.
    loader: async () => undefined,
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Rekaman Materi"]} title="Rekaman Materi" />,
  });
}
