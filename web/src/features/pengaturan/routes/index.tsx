import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function pengaturanRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "pengaturan",
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Pengaturan"]} title="Pengaturan" />,
  });
}
