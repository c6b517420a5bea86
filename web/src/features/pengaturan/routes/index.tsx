import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { PengaturanMainLayout } from "../layout/pengaturan-main.layout";

export function pengaturanRoute(parent: DashboardRoute) {
  return createRoute({ getParentRoute: () => parent, path: "pengaturan", component: PengaturanMainLayout });
}
