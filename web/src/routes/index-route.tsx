import { createRoute, redirect } from "@tanstack/react-router";
import { rootRoute } from "./root";

/** "/" has no screen: it goes on to the dashboard, replacing its own history entry. */
export const indexHomeRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/",
  beforeLoad: () => {
    throw redirect({ to: "/dashboard", replace: true });
  },
});
