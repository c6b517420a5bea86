import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { InternetMainLayout } from "../layout/internet-main.layout";

export function internetRoute(parent: DashboardRoute) {
  return createRoute({ getParentRoute: () => parent, path: "internet", component: InternetMainLayout });
}
